// TextEscape.h - text from scenario files and file names made safe for where it goes: the
// terminal, the JUnit XML report, the value change dump's header and a scenario written
// by a program. File names and
// scenario names may hold any bytes; none of them may end a line, move the cursor, break
// the XML or end a VCD section.
#pragma once

#include <string>
#include <string_view>

namespace vovsim {

// The text with every control character (C0, DEL and C1) as \xHH or \u00HH and every byte
// that is not part of valid UTF-8 as \xHH: one line that sends the terminal nothing but
// text. With keepLines, line feeds stay, so that a report of several lines keeps them.
std::string Printable(const std::string &text, bool keepLines = false);

// Character data or an attribute value for XML 1.0: valid UTF-8 (invalid sequences become
// U+FFFD), characters XML cannot carry written as \xHH, and & < > " ' escaped. In
// attributes a line feed or a tab is written as \xHH too, since XML would turn it into a
// blank. With dropControls (pictures, where \xHH would be drawn as text) the C0 control
// characters other than tab and line feed are left out instead.
std::string XmlText(std::string_view text, bool attribute, bool dropControls = false);

// A JSON string with its quotes: valid UTF-8 (invalid sequences become U+FFFD), `"` and
// `\` escaped, control characters as \n, \t or \u00HH. It is a YAML double-quoted scalar
// as well.
std::string JsonText(std::string_view text);

// Text for a $comment of a value change dump: printable, and no `$`, so that nothing in
// it can end the comment or start a declaration.
std::string VcdCommentText(const std::string &text);

// A YAML scalar that reads back as exactly `text`, as the YAML library writes it: plain
// where that is safe, quoted where the text would otherwise start a comment, a mapping,
// a flow collection, a tag or an alias, or lose a leading blank ("test #2.cfg").
std::string YamlScalar(const std::string &text);

}  // namespace vovsim
