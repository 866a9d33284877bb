// The tags that more than one context handles alike, as one table: running
// text and pre-formatted text share styles, links, pictures, form controls,
// fonts, maps, scripts and style sheets; the body and a list share the
// start of a nested list. What a context does on its own stays with it.
#include "htmlview/parse/html_parser.h"

#include <array>
#include <bit>

namespace morvel::htmlview {

TPageParser::TTagHandler TPageParser::SharedHandler(TTagContext context, Sy tag)
{
    struct TRule {
        TSymSet Tags;
        unsigned Contexts;
        TTagHandler Handle;
    };
    constexpr unsigned InText = tcInline | tcPre;
    // An end tag pops only what its own start tag pushed.
    constexpr TTagHandler endFont = [](TPageParser& p, int, const TSymSet&) {
        if (p.PopFontOf(StartTagOf(p.Sym)))
            p.ChangeFont();
        return true;
    };
    // clang-format off
    static const TRule rules[] = {
        {{Sy::B, Sy::BEnd, Sy::Strong, Sy::StrongEnd, Sy::I, Sy::IEnd, Sy::Em, Sy::EmEnd, Sy::Cite, Sy::CiteEnd,
          Sy::Var, Sy::VarEnd, Sy::U, Sy::UEnd, Sy::S, Sy::SEnd, Sy::Strike, Sy::StrikeEnd},
         InText, [](TPageParser& p, int, const TSymSet&) { p.ApplyStyle(p.Sym); return true; }},
        {{Sy::A}, InText, [](TPageParser& p, int level, const TSymSet&) { p.DoAnchor(level); return true; }},
        {{Sy::AEnd}, InText, [](TPageParser& p, int, const TSymSet&) { p.EndLink(); return true; }},
        {{Sy::Image}, InText, [](TPageParser& p, int level, const TSymSet&) { p.AddImage(level); return true; }},
        {{Sy::Input, Sy::Select, Sy::TextArea}, InText,
         [](TPageParser& p, int level, const TSymSet&) { p.DoFormControl(level); return true; }},
        {{Sy::Form, Sy::FormEnd}, InText, [](TPageParser& p, int, const TSymSet&) { p.DoForm(); return true; }},
        {{Sy::Font, Sy::BaseFont}, InText,
         [](TPageParser& p, int, const TSymSet&) { p.DoFont(p.Sym == Sy::BaseFont); return true; }},
        {{Sy::FontEnd}, InText, endFont},
        // Their start tags push no font inside pre-formatted text.
        {{Sy::TTEnd, Sy::CodeEnd, Sy::KbdEnd, Sy::SampEnd, Sy::BigEnd, Sy::SmallEnd}, tcInline, endFont},
        // A map that ended at a token it did not read leaves that token next.
        {{Sy::Map}, InText, [](TPageParser& p, int, const TSymSet&) { return p.ParseMap(); }},
        {{Sy::Script}, InText, [](TPageParser& p, int, const TSymSet&) { p.ParseScript(); return true; }},
        {{Sy::Style}, InText, [](TPageParser& p, int, const TSymSet&) { p.SkipStyleSheet(); return true; }},
        {{Sy::OL, Sy::UL, Sy::Dir, Sy::Menu, Sy::DL, Sy::BlockQuote}, tcBlock | tcList,
         [](TPageParser& p, int level, const TSymSet& stops) {
             if (p.depth_ >= MaxNesting)
                 return true;
             p.CloseSection();
             p.ParseList(level + 1, p.Sym, stops);
             return false;
         }},
    };
    // clang-format on
    constexpr size_t contexts = 4;
    constexpr size_t symbols = 256;
    static const auto table = [] {
        std::array<std::array<TTagHandler, symbols>, contexts> byContext{};
        for (const TRule& rule : rules)
            for (size_t c = 0; c < contexts; ++c)
                if (rule.Contexts & (1u << c))
                    for (size_t s = 0; s < symbols; ++s)
                        if (rule.Tags.Has(Sy(s)))
                            byContext[c][s] = rule.Handle;
        return byContext;
    }();
    return table[size_t(std::countr_zero(unsigned(context)))][size_t(tag)];
}

} // namespace morvel::htmlview
