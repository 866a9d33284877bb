// A viewer host with fixed metrics for the table and form tests: every
// character is 8 pixels wide, every font 16 high with a descent of 4, and
// the notices the document raises are recorded.
#pragma once

#include "htmlview/base/attributes.h"
#include "htmlview/layout/cell.h"
#include "htmlview/layout/document.h"
#include "htmlview/layout/fonts.h"
#include "htmlview/layout/section.h"
#include "htmlview/base/token_obj.h"
#include "htmlview/layout/viewer_host.h"
#include "htmlview/widget/form_control_views.h"

#include <functional>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <utility>
#include <string>
#include <vector>

namespace morvel::htmlview::table_test {

constexpr int CharWidth = 8;
constexpr int FontHeight = 16;

struct TSubmission {
    std::string Action, Target, EncType, Method;
    std::vector<std::string> Results;
};

class TFixedHost : public TViewerHost, public TViewerEvents {
public:
    TFontMetrics FontMetrics(const TFontSpec& font) override
    {
        (void)font;
        ++MetricCalls;
        // Each call is counted in MetricCalls, so a test can check how often metrics are asked
        // for; every font gives the same numbers.
        return TFontMetrics{FontHeight, FontHeight - 4, 4, 0, 0};
    }
    int TextWidth(const TFontSpec& font, std::string_view text) override
    {
        (void)font;
        ++WidthCalls;
        // The width counts bytes, not characters: "abc" measures 3 x 8 = 24.
        return CharWidth * int(text.size());
    }
    void DrawText(TCanvas& canvas, const TFontSpec& font, TColor color, int x, int baseline, std::string_view text,
                  TTextDirection direction, bool opaque, TColor background) override
    {
        (void)canvas, (void)font, (void)color, (void)x, (void)baseline, (void)text, (void)direction, (void)opaque,
            (void)background;
    }

    TViewerEvents& Events() override { return *this; }
    bool Handles(TViewerEvent event) const override
    {
        // Object clicks count as handled only once ObjectClicks points at a list, and submissions
        // only while SubmitHandler is set; the document is expected to ask this first, since
        // OnObjectClick uses ObjectClicks without checking it.
        return (event == veObjectClick && ObjectClicks != nullptr) || (event == veFormSubmit && SubmitHandler);
    }
    void OnObjectClick(TFormControlObj* control, const std::string& onClick) override
    {
        ObjectClicks->push_back(onClick);
        Notices.push_back("click " + onClick);
        (void)control;
        // The callback runs after the click is recorded, so ObjectClicks and Notices already hold
        // it even if the callback changes the document.
        if (WhileClicked)
            WhileClicked();
    }
    void FormSubmit(const TFormSubmission& submission) override
    {
        // Copies each field into TSubmission, so the record does not depend on the submission
        // outliving this call.
        Submissions.push_back(
            {submission.Action, submission.Target, submission.EncType, submission.Method, submission.Results});
        Notices.push_back("submit");
    }
    void ControlEntered(TFormControlObj* control) override { Entered.push_back(control); }
    std::unique_ptr<TFormControlView> MakeControlView(TFormControlObj& control) override
    {
        // Control views are made on Panel.
        return MakeWidgetControlView(control, Panel);
    }
    void LayoutErrors(const std::vector<std::string>& messages) override
    {
        // Messages are appended, so errors from several layouts pile up until a test clears the
        // list.
        Errors.insert(Errors.end(), messages.begin(), messages.end());
    }
    // Client starts at 0, so a test that needs a visible height sets it first.
    int ClientHeight() const override { return Client; }

    long WidthCalls = 0;
    long MetricCalls = 0;
    std::vector<std::string>* ObjectClicks = nullptr;
    // Runs inside ObjectClick: a host may do anything there.
    std::function<void()> WhileClicked;
    bool SubmitHandler = false;
    std::vector<TSubmission> Submissions;
    std::vector<std::string> Notices;
    std::vector<TFormControlObj*> Entered;
    std::vector<std::string> Errors;
    QWidget* Panel = nullptr; // the panel control views go on; none while null
    int Client = 0;
};

// Attributes as the parser gives them: the number is the text's integer
// (a final "%" removed), 0 when it is none.
inline TAttributeList Attrs(std::initializer_list<std::pair<TAttrSymbol, std::string>> items)
{
    TAttributeList list;
    for (const auto& [symbol, text] : items) {
        auto attribute = std::make_unique<TAttribute>();
        attribute->AttrSymbol = symbol;
        attribute->AttrText = text;
        // A final "%" is dropped before parsing, so "30%" and "30" both give 30.
        std::string number = text;
        if (!number.empty() && number.back() == '%')
            number.pop_back();
        try {
            size_t used = 0;
            // stoi skips leading whitespace and stops at the first non-digit, so "12px" parses 12
            // with used = 2.
            attribute->AttrNumber = std::stoi(number, &used);
            // Trailing text makes the whole number 0: "12px" has size 4, not 2, so AttrNumber
            // becomes 0.
            if (used != number.size())
                attribute->AttrNumber = 0;
        } catch (const std::exception&) {
            // No digits at all, or a value outside int, throws from stoi and also gives 0.
            attribute->AttrNumber = 0;
        }
        list.Add(std::move(attribute));
    }
    return list;
}

inline TMyFont TestFont()
{
    TMyFont font;
    font.Name = "Test";
    font.Size = 12;
    return font;
}

// A text section holding text, as the parser makes one.
inline std::unique_ptr<TSection> TextSection(TSectionList& document, const std::string& text, int justify = 1)
{
    auto section = std::make_unique<TSection>(&document, justify, TUrlTarget(), TestFont(), 0);
    TokenObj token;
    // Each character's position is its byte index in text, so "ab" gives positions 0 and 1.
    for (size_t i = 0; i < text.size(); ++i)
        token.AddChar(text[i], int32_t(i));
    section->AppendRun(token, false);
    return section;
}

inline void AddText(TCell& cell, TSectionList& document, const std::string& text)
{
    cell.AddSection(TextSection(document, text));
}

} // namespace morvel::htmlview::table_test
