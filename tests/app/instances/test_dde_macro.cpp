// The macro syntax of the DDE commands.

#include "app/instances/dde_client.h"
#include "app/instances/dde_macro.h"

#include "tests/components/scratch_folder.h"

#include <gtest/gtest.h>

#include <map>

namespace morvel::test {
namespace {

// A text for ParseDdeMacro with the verb and path it must give; every rejected text expects
// TDdeVerb::None and an empty path.
struct MacroCase {
    const char* why;
    std::string text;
    TDdeVerb verb;
    std::string path;
};

// Rules the table shows: the first character is skipped, the lower-case verb follows at once with
// "(" and a quoted path, a doubled quote stands for one, the path must start with '/' and hold no
// NUL, control and high bytes stay in the name, and only a line end may follow the closing
// bracket.
TEST(DdeMacro, ParsesTheVerbAndThePath)
{
    const std::vector<MacroCase> cases = {
        {"the shell's form", R"([encrypt("/home/u/a.jpg")])", TDdeVerb::Encrypt, "/home/u/a.jpg"},
        {"decryption", R"([decrypt("/home/u/a.cpg")])", TDdeVerb::Decrypt, "/home/u/a.cpg"},
        {"the first character is not looked at", R"(xencrypt("/d"))", TDdeVerb::Encrypt, "/d"},
        {"a folder", R"([encrypt("/home/u/My Pictures")])", TDdeVerb::Encrypt, "/home/u/My Pictures"},
        {"brackets inside the name", R"([encrypt("/home/u/photos (old)/a (1).jpg")])", TDdeVerb::Encrypt,
         "/home/u/photos (old)/a (1).jpg"},
        {"a doubled quote stands for one", R"([decrypt("/home/u/say ""hi"".cxt")])", TDdeVerb::Decrypt,
         "/home/u/say \"hi\".cxt"},
        {"a quote and a bracket inside the name", R"([decrypt("/x/Secret"")x.cxt")])", TDdeVerb::Decrypt,
         "/x/Secret\")x.cxt"},
        {"a lone quote ends the path: what follows is not a macro", R"([decrypt("/x/Secret")x.cxt")])", TDdeVerb::None,
         ""},
        {"a quote left open", R"([decrypt("/x/say "hi".cxt")])", TDdeVerb::None, ""},
        {"the root alone", R"([encrypt("/")])", TDdeVerb::Encrypt, "/"},
        {"a line end after the closing bracket", "[decrypt(\"/a.cxt\")]\r\n", TDdeVerb::Decrypt, "/a.cxt"},
        {"text after the closing bracket", R"([decrypt("/a.cxt")] [encrypt("/b")])", TDdeVerb::None, ""},
        {"a blank before the bracket", R"([decrypt ("/a.cxt")])", TDdeVerb::None, ""},
        {"a second argument", R"([decrypt("/a.cxt","/b")])", TDdeVerb::None, ""},
        {"another verb", R"([delete("/home/u/a.jpg")])", TDdeVerb::None, ""},
        {"the verb's letter case counts", R"([Encrypt("/a.jpg")])", TDdeVerb::None, ""},
        {"the verb must start at the second character", R"(encrypt("/a.jpg"))", TDdeVerb::None, ""},
        {"no opening quote", R"([encrypt(/a.jpg)])", TDdeVerb::None, ""},
        {"no closing quote", R"([encrypt("/a.jpg)])", TDdeVerb::None, ""},
        {"no closing bracket", R"([encrypt("/a.jpg"])", TDdeVerb::None, ""},
        {"an empty path", R"([encrypt("")])", TDdeVerb::None, ""},
        {"a relative path", R"([encrypt("a.jpg")])", TDdeVerb::None, ""},
        {"a path from the home folder", R"([encrypt("~/a.jpg")])", TDdeVerb::None, ""},
        {"a NUL in the path", std::string("[encrypt(\"/a.txt") + '\0' + ".jpg\")]", TDdeVerb::None, ""},
        {"a line end in the name", "[encrypt(\"/a\n.txt\")]", TDdeVerb::Encrypt, "/a\n.txt"},
        {"CR LF in the name, as a joined macro has them", "[encrypt(\"/a\r\nb\")]", TDdeVerb::Encrypt, "/a\r\nb"},
        {"a tab in the name", "[encrypt(\"/a\t.txt\")]", TDdeVerb::Encrypt, "/a\t.txt"},
        {"an escape in the name", "[encrypt(\"/a\x1b.txt\")]", TDdeVerb::Encrypt, "/a\x1b.txt"},
        {"a delete character in the name", "[encrypt(\"/a\x7f.txt\")]", TDdeVerb::Encrypt, "/a\x7f.txt"},
        {"bytes above 127 are names", "[encrypt(\"/caf\xe9.txt\")]", TDdeVerb::Encrypt, "/caf\xe9.txt"},
        {"too short for a verb", "[encr", TDdeVerb::None, ""},
        {"empty", "", TDdeVerb::None, ""},
    };
    // Verb and path are both checked for each row, with the row's reason on failure.
    for (const MacroCase& c : cases) {
        const TDdeCommand command = ParseDdeMacro(c.text);
        EXPECT_EQ(command.Verb, c.verb) << c.why;
        EXPECT_EQ(command.Path, c.path) << c.why;
    }
}

// CR LF goes between lines, so a trailing empty line leaves the text ending in CR LF and an empty
// list gives "".
TEST(DdeMacro, LinesAreJoinedWithCrLf)
{
    EXPECT_EQ(JoinDdeMacroLines({}), "");
    EXPECT_EQ(JoinDdeMacroLines({"[encrypt(\"/a\")]"}), "[encrypt(\"/a\")]");
    EXPECT_EQ(JoinDdeMacroLines({"a", "b", ""}), "a\r\nb\r\n");
}

// Traced on the two-name row: after the option, the second and fourth pieces are names whose quote
// is doubled, a" becomes a"", and joining all pieces gives [x("a""","b""")]. The option is
// recognised by its first four characters, and an option with no macro gives nullopt.
TEST(DdeMacro, TheClientJoinsTheArgumentsAfterDde)
{
    struct ArgumentCase {
        const char* why;
        QStringList arguments;
        std::optional<std::string> macro;
    };
    const std::vector<ArgumentCase> cases = {
        {"one argument", {"-DDE", R"([encrypt("/a b")])"}, R"([encrypt("/a b")])"},
        {"the desktop action's three pieces",
         {"-DDE", "[decrypt(\"", "/a b/c.cpg", "\")]"},
         R"([decrypt("/a b/c.cpg")])"},
        {"a name between the pieces has its quotes doubled",
         {"-DDE", "[decrypt(\"", "/x/Secret\")x.cpg", "\")]"},
         R"([decrypt("/x/Secret"")x.cpg")])"},
        {"every second piece is a name, the pieces around it stay as they are",
         {"-DDE", "[x(\"", "a\"", "\",\"", "b\"", "\")]"},
         R"([x("a""","b""")])"},
        {"the first four characters name the mode", {"-DDEX", "m"}, "m"},
        {"a DDE start without a macro serves", {"-DDE"}, std::nullopt},
        {"a file to show", {"/a.jpg", "m"}, std::nullopt},
        {"no arguments", {}, std::nullopt},
        {"another option", {"-D", "m"}, std::nullopt},
    };
    for (const ArgumentCase& c : cases)
        EXPECT_EQ(DdeMacroOfArguments(c.arguments), c.macro) << c.why;
}

// The arguments of a desktop file's Exec value for one file: the string
// value's escapes first, then the quoting of arguments, then %f.
QStringList execArguments(const std::string& exec, const std::string& file)
{
    // First pass undoes the string escapes: \s, \n, \t and \r become their characters, and any
    // other escaped character, a backslash too, stands for itself.
    std::string value;
    for (std::size_t i = 0; i < exec.size(); ++i) {
        if (exec[i] == '\\' && i + 1 < exec.size()) {
            const char next = exec[++i];
            value += next == 's' ? ' ' : next == 'n' ? '\n' : next == 't' ? '\t' : next == 'r' ? '\r' : next;
        } else {
            value += exec[i];
        }
    }
    // Second pass splits on spaces; a double quote opens or closes a quoted part, inside which a
    // backslash takes the next character as it is.
    QStringList arguments;
    std::string argument;
    // Marks that an argument has begun, so an empty quoted "" still yields an argument while runs
    // of spaces yield none.
    bool inArgument = false;
    bool quoted = false;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (quoted) {
            if (c == '\\' && i + 1 < value.size())
                argument += value[++i];
            else if (c == '"')
                quoted = false;
            else
                argument += c;
        } else if (c == ' ') {
            if (inArgument)
                arguments << QString::fromStdString(argument == "%f" ? file : argument);
            argument.clear();
            inArgument = false;
        } else {
            inArgument = true;
            if (c == '"')
                quoted = true;
            else
                argument += c;
        }
    }
    // The last argument has no space after it to end it.
    if (inArgument)
        arguments << QString::fromStdString(argument == "%f" ? file : argument);
    return arguments;
}

TEST(DdeMacro, TheDesktopActionsSendTheMacroForTheFile)
{
    const std::string desktop = readFile(MORVEL_SHARED_TESTDATA "/../../app/desktop/morvel.desktop");
    ASSERT_FALSE(desktop.empty());
    // Each Exec= line is filed under the most recent Name= line, so an action's Exec is found by
    // its Name.
    std::map<std::string, std::string> execOf; // action name -> Exec
    std::string name;
    std::size_t start = 0;
    while (start < desktop.size()) {
        std::size_t end = desktop.find('\n', start);
        if (end == std::string::npos)
            end = desktop.size();
        const std::string line = desktop.substr(start, end - start);
        if (line.starts_with("Name="))
            name = line.substr(5);
        else if (line.starts_with("Exec="))
            execOf[name] = line.substr(5);
        // Skips the '\n'; the last line without one ends the loop at the file's size.
        start = end + 1;
    }
    ASSERT_EQ(execOf.count("Encrypt with Morvel"), 1u);
    ASSERT_EQ(execOf.count("Decrypt with Morvel"), 1u);

    // What a macro is written with, in the names it carries.
    const std::vector<std::string> files = {"/home/u/photos (old)/a \"b\" $x.jpg", "/x/Secret\")x.jpg",
                                            "/x/two\nlines\")].jpg", "/x/\"\"\")\"]"};
    // Each awkward name passes through the Exec unquoting, the joining of the arguments and the
    // parser, and must come back unchanged under both actions.
    for (const std::string& file : files) {
        for (const auto& [action, verb] : {std::pair{"Encrypt with Morvel", TDdeVerb::Encrypt},
                                           std::pair{"Decrypt with Morvel", TDdeVerb::Decrypt}}) {
            const QStringList arguments = execArguments(execOf[action], file);
            ASSERT_FALSE(arguments.isEmpty()) << action;
            EXPECT_EQ(arguments.front(), "morvel") << action;
            // The first argument is the program name, so only the rest goes to
            // DdeMacroOfArguments.
            const std::optional<std::string> macro = DdeMacroOfArguments(arguments.mid(1));
            ASSERT_TRUE(macro.has_value()) << action;
            const TDdeCommand command = ParseDdeMacro(*macro);
            EXPECT_EQ(command.Verb, verb) << action << ": " << *macro;
            EXPECT_EQ(command.Path, file) << action << ": " << *macro;
        }
    }
}

} // namespace
} // namespace morvel::test
