/*
 * Reads .x files, in text or binary encoding, into a tree of XNode and writes such trees back.
 * XParse checks the 16-byte header and picks a lexer; both lexers reduce their input to the same
 * tokens, so one recursive Parser builds the tree for either encoding. Templates are skipped
 * rather than interpreted, which leaves an object's values as a flat list with no field names, and
 * references stay as names that nothing here resolves. XWrite does the reverse, writing a header
 * and then each object with its values ahead of its children.
 */
#include "platform/xfile/XData.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// These numbers are the 16-bit token codes stored in binary files, so they cannot be renumbered.
enum BinToken : uint16_t {
    TokName = 1,
    TokString = 2,
    TokInteger = 3,
    TokGuid = 5,
    TokIntegerList = 6,
    TokFloatList = 7,
    TokOBrace = 10,
    TokCBrace = 11,
    TokOParen = 12,
    TokCParen = 13,
    TokOBracket = 14,
    TokCBracket = 15,
    TokOAngle = 16,
    TokCAngle = 17,
    TokDot = 18,
    TokComma = 19,
    TokSemicolon = 20,
    TokTemplate = 31,
    TokFirstType = 40,
    TokLastType = 53,
};

// One token of either encoding, reduced to what the object grammar needs.
struct Token {
    // End comes first as the default, so a Token returned untouched means the input is used up.
    // IntList and FloatList come from the binary lexer alone; text numbers arrive one by one.
    enum Kind { End, Name, String, Number, IntList, FloatList, OBrace, CBrace, Guid, Other, Bad };
    Kind kind = End;
    std::string text;
    double number = 0;
    bool isFloat = false;
    std::vector<double> list;
};

// The parser pulls tokens one at a time. Once the input is used up, Next keeps returning End.
class Lexer {
public:
    virtual ~Lexer() = default;
    virtual Token Next() = 0;
};

// Reads straight from the caller's buffer, which must outlive it. Commas and semicolons count as
// blanks, so "1;2;," and "1 2" give the same tokens.
class TextLexer : public Lexer {
public:
    TextLexer(const uint8_t* p, size_t n) : p(p), end(p + n) {}

    Token Next() override {
        Token t;
        for (;;) {
            while (p < end && (std::isspace(*p) || *p == ',' || *p == ';')) ++p;
            if (p < end && (*p == '#' || (*p == '/' && p + 1 < end && p[1] == '/'))) {
                while (p < end && *p != '\n') ++p;
                // Blanks or another comment may follow a comment, so skipping starts over.
                continue;
            }
            break;
        }
        if (p >= end) return t;
        char c = static_cast<char>(*p);
        if (c == '{') {
            ++p;
            t.kind = Token::OBrace;
            return t;
        }
        if (c == '}') {
            ++p;
            t.kind = Token::CBrace;
            return t;
        }
        // The GUID's digits are dropped; the parser needs to know only that one was there.
        if (c == '<') {
            while (p < end && *p != '>') ++p;
            if (p >= end) {
                t.kind = Token::Bad;
                return t;
            }
            ++p;
            t.kind = Token::Guid;
            return t;
        }
        if (c == '"') {
            ++p;
            // There are no escapes: the string runs to the next quote, across line ends if need
            // be, and is Bad if none comes.
            const uint8_t* s = p;
            while (p < end && *p != '"') ++p;
            if (p >= end) {
                t.kind = Token::Bad;
                return t;
            }
            t.kind = Token::String;
            t.text.assign(reinterpret_cast<const char*>(s), p - s);
            ++p;
            return t;
        }
        // strchr also matches the terminator of its list, so a zero byte ends a word just as a
        // delimiter does.
        const uint8_t* s = p;
        while (p < end && !std::isspace(*p) && std::strchr(",;{}\"<>", *p) == nullptr) ++p;
        t.text.assign(reinterpret_cast<const char*>(s), p - s);
        // Happens on a stray '>' or a zero byte. Stepping over it keeps the lexer from standing
        // still.
        if (t.text.empty()) {
            t.kind = Token::Bad;
            ++p;
            return t;
        }
        char first = t.text[0];
        // A word is a number only if strtod uses all of it, so "3DSMesh" or a lone "-" becomes a
        // name.
        if (std::isdigit(static_cast<unsigned char>(first)) || first == '-' || first == '+' ||
            first == '.') {
            char* stop = nullptr;
            double v = std::strtod(t.text.c_str(), &stop);
            if (stop && *stop == 0) {
                t.kind = Token::Number;
                t.number = v;
                // The spelling decides the kind: "12" is an integer, while "12.0" and "1e3" are
                // floats, even when the value is whole.
                t.isFloat = t.text.find_first_of(".eE") != std::string::npos;
                return t;
            }
        }
        t.kind = Token::Name;
        return t;
    }

private:
    const uint8_t* p;
    const uint8_t* end;
};

// Every length and count is checked against the bytes left before anything is read with it.
// floatBytes is 4 or 8, as the header says, and applies to float lists only.
class BinaryLexer : public Lexer {
public:
    BinaryLexer(const uint8_t* p, size_t n, int floatBytes)
        : p(p), end(p + n), floatBytes(floatBytes) {}

    Token Next() override {
        Token t;
        uint16_t tok;
        for (;;) {
            if (p >= end) return t;
            // A single byte left over cannot hold a token, so it is an error and not the end.
            if (!Word(tok)) return Bad();
            if (tok == TokComma || tok == TokSemicolon) continue;
            break;
        }
        uint32_t n = 0;
        switch (tok) {
            case TokName:
                // Comparing n with the bytes left, instead of forming p + n first, keeps a huge
                // length from running the pointer past the buffer.
                if (!Dword(n) || size_t(end - p) < n) return Bad();
                t.kind = Token::Name;
                t.text.assign(reinterpret_cast<const char*>(p), n);
                p += n;
                return t;
            case TokString: {
                if (!Dword(n) || size_t(end - p) < n) return Bad();
                t.kind = Token::String;
                t.text.assign(reinterpret_cast<const char*>(p), n);
                p += n;
                // The terminator is a separator token, written as a word or as a dword.
                uint16_t term;
                if (Peek(term) && (term == TokComma || term == TokSemicolon)) {
                    p += 2;
                    // A dword separator of 20 shows up as the words 20 and 0. The 0 is no token
                    // and would be Bad on the next call if it stayed.
                    if (Peek(term) && term == 0) p += 2;
                }
                return t;
            }
            case TokInteger:
                if (!Dword(n)) return Bad();
                t.kind = Token::Number;
                t.number = n;
                return t;
            case TokGuid:
                if (end - p < 16) return Bad();
                p += 16;
                t.kind = Token::Guid;
                return t;
            case TokIntegerList:
                // Dividing the bytes left avoids an overflow in n * 4 and bounds the resize below:
                // with 10 bytes left, a count of 3 is refused.
                if (!Dword(n) || size_t(end - p) / 4 < n) return Bad();
                t.kind = Token::IntList;
                t.list.resize(n);
                for (uint32_t i = 0; i < n; ++i) {
                    uint32_t v = 0;
                    Dword(v);
                    // Integers are unsigned here, so four bytes of 0xFF give 4294967295 and not
                    // -1.
                    t.list[i] = v;
                }
                return t;
            case TokFloatList:
                if (!Dword(n) || size_t(end - p) / floatBytes < n) return Bad();
                t.kind = Token::FloatList;
                t.list.resize(n);
                for (uint32_t i = 0; i < n; ++i) {
                    if (floatBytes == 8) {
                        double d;
                        std::memcpy(&d, p, 8);
                        t.list[i] = d;
                    } else {
                        float f;
                        std::memcpy(&f, p, 4);
                        t.list[i] = f;
                    }
                    p += floatBytes;
                }
                return t;
            case TokOBrace:
                t.kind = Token::OBrace;
                return t;
            case TokCBrace:
                t.kind = Token::CBrace;
                return t;
            case TokTemplate:
                t.kind = Token::Name;
                // Spelled as the text encoding has it, so the parser recognises templates of both
                // encodings by one test.
                t.text = "template";
                return t;
            default:
                // Brackets and type keywords carry no data after them, so they can be passed on as
                // Other and skipped. An unknown code might have a payload of unknown length, so
                // reading cannot go on after it.
                if ((tok >= TokOParen && tok <= TokDot) ||
                    (tok >= TokFirstType && tok <= TokLastType)) {
                    t.kind = Token::Other;
                    return t;
                }
                return Bad();
        }
    }

private:
    Token Bad() {
        Token t;
        t.kind = Token::Bad;
        // Jumping to the end makes later calls return End instead of reading tokens from a wrong
        // offset.
        p = end;
        return t;
    }
    // Looks at the next little-endian word without moving p. With fewer than two bytes left it
    // returns false and leaves v unset.
    bool Peek(uint16_t& v) const {
        if (end - p < 2) return false;
        v = uint16_t(p[0] | (p[1] << 8));
        return true;
    }
    bool Word(uint16_t& v) {
        if (!Peek(v)) return false;
        p += 2;
        return true;
    }
    bool Dword(uint32_t& v) {
        if (end - p < 4) return false;
        v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
        p += 4;
        return true;
    }

    const uint8_t* p;
    const uint8_t* end;
    int floatBytes;
};

// Works with one token of lookahead: cur is the next token not yet used, and each parsing method
// that succeeds leaves it just after what it read. The lexer is held by reference and must outlive
// the parser.
class Parser {
public:
    explicit Parser(Lexer& lexer) : lexer(lexer) { Advance(); }

    bool ParseFile(XDocument& doc) {
        while (cur.kind != Token::End) {
            if (cur.kind == Token::Name && cur.text == "template") {
                if (!SkipTemplate()) return false;
                continue;
            }
            // Only templates and objects may stand at the top level, so a loose number or brace
            // fails the whole file.
            if (cur.kind != Token::Name) return Fail("expected an object");
            XNode node;
            if (!ParseObject(node, 0)) return false;
            doc.objects.push_back(std::move(node));
        }
        return true;
    }

    std::string error;

private:
    void Advance() { cur = lexer.Next(); }
    bool Fail(const char* why) {
        // The first message is kept, as it is the one closest to the cause.
        if (error.empty()) error = why;
        return false;
    }

    bool SkipTemplate() {
        Advance();  // "template"
        if (cur.kind == Token::Name) Advance();
        if (cur.kind != Token::OBrace) return Fail("bad template");
        int depth = 0;
        // Enters on the opening brace, so the first pass raises depth to 1, and the loop ends just
        // past the matching brace. Braces nested inside are counted and everything else is
        // ignored.
        do {
            if (cur.kind == Token::OBrace) ++depth;
            if (cur.kind == Token::CBrace) --depth;
            if (cur.kind == Token::End || cur.kind == Token::Bad)
                return Fail("unterminated template");
            Advance();
        } while (depth > 0);
        return true;
    }

    // cur is the object's type name.
    bool ParseObject(XNode& node, int depth) {
        // Each level of nesting is a recursive call, so the limit keeps a deeply nested file from
        // using up the stack.
        if (depth > kXMaxNesting) return Fail("nested too deeply");
        node.type = cur.text;
        Advance();
        // The name is optional: "Frame Root {" gives type Frame and name Root, while "Frame {"
        // leaves the name empty.
        if (cur.kind == Token::Name) {
            node.name = cur.text;
            Advance();
        }
        if (cur.kind != Token::OBrace) return Fail("expected {");
        Advance();
        // Values and children go to separate lists, so their order relative to each other is not
        // kept.
        for (;;) {
            switch (cur.kind) {
                case Token::CBrace:
                    Advance();
                    return true;
                case Token::End:
                    return Fail("unexpected end of file");
                case Token::Bad:
                    return Fail("bad token");
                case Token::Guid:
                case Token::Other:
                    Advance();
                    break;
                case Token::Number:
                    // The lexers drop separators, so a default is filled in for the text writer:
                    // ";" here, and "," for the members of a binary list.
                    node.values.push_back(
                        {cur.isFloat ? XValue::Float : XValue::Int, cur.number, {}, ";"});
                    Advance();
                    break;
                case Token::IntList:
                case Token::FloatList: {
                    XValue::Kind k = cur.kind == Token::IntList ? XValue::Int : XValue::Float;
                    for (double v : cur.list) node.values.push_back({k, v, {}, ","});
                    Advance();
                    break;
                }
                case Token::String:
                    node.values.push_back({XValue::String, 0, cur.text, ";"});
                    Advance();
                    break;
                // A brace inside an object opens a reference, "{ Name }", with an optional GUID
                // after the name. With a GUID alone the reference has an empty name.
                case Token::OBrace: {
                    Advance();
                    XNode ref;
                    ref.isReference = true;
                    if (cur.kind == Token::Name) {
                        ref.name = cur.text;
                        Advance();
                    }
                    if (cur.kind == Token::Guid) Advance();
                    if (cur.kind != Token::CBrace) return Fail("bad reference");
                    Advance();
                    node.children.push_back(std::move(ref));
                    break;
                }
                case Token::Name: {
                    XNode child;
                    if (!ParseObject(child, depth + 1)) return false;
                    node.children.push_back(std::move(child));
                    break;
                }
            }
        }
    }

    Lexer& lexer;
    Token cur;
};

// ---- writing ----

void PutWord(std::vector<uint8_t>& o, uint16_t v) {
    o.push_back(uint8_t(v));
    o.push_back(uint8_t(v >> 8));
}
// Low byte first, matching what Dword reads back.
void PutDword(std::vector<uint8_t>& o, uint32_t v) {
    for (int i = 0; i < 4; ++i) o.push_back(uint8_t(v >> (8 * i)));
}
void PutName(std::vector<uint8_t>& o, const std::string& s) {
    PutWord(o, TokName);
    PutDword(o, uint32_t(s.size()));
    o.insert(o.end(), s.begin(), s.end());
}

// Follows the order ParseObject expects: type, optional name, opening brace, values, children,
// closing brace.
void WriteBinaryNode(std::vector<uint8_t>& o, const XNode& n) {
    if (n.isReference) {
        PutWord(o, TokOBrace);
        PutName(o, n.name);
        PutWord(o, TokCBrace);
        return;
    }
    PutName(o, n.type);
    if (!n.name.empty()) PutName(o, n.name);
    PutWord(o, TokOBrace);
    // Runs of numbers of one kind become one list.
    size_t i = 0;
    while (i < n.values.size()) {
        const XValue& v = n.values[i];
        if (v.kind == XValue::String) {
            PutWord(o, TokString);
            PutDword(o, uint32_t(v.text.size()));
            o.insert(o.end(), v.text.begin(), v.text.end());
            PutWord(o, v.separator == "," ? TokComma : TokSemicolon);
            ++i;
            continue;
        }
        // Integer, integer, float, string becomes an integer list of 2, a float list of 1 and a
        // string token. Separators of numbers are not written, as the list's count takes their
        // place.
        size_t j = i;
        while (j < n.values.size() && n.values[j].kind == v.kind) ++j;
        PutWord(o, v.kind == XValue::Int ? TokIntegerList : TokFloatList);
        PutDword(o, uint32_t(j - i));
        for (size_t k = i; k < j; ++k) {
            if (v.kind == XValue::Int) {
                PutDword(o, uint32_t(n.values[k].number));
            } else {
                // Floats go out as 4 bytes to match the "0032" in the header, so values read from
                // a 64-bit file lose precision.
                float f = float(n.values[k].number);
                uint32_t bits;
                std::memcpy(&bits, &f, 4);
                PutDword(o, bits);
            }
        }
        i = j;
    }
    for (const XNode& c : n.children) WriteBinaryNode(o, c);
    PutWord(o, TokCBrace);
}

void WriteTextNode(std::string& o, const XNode& n, int indent) {
    std::string pad(indent * 2, ' ');
    if (n.isReference) {
        o += pad + "{ " + n.name + " }\n";
        return;
    }
    o += pad + n.type;
    if (!n.name.empty()) o += " " + n.name;
    o += " {\n";
    std::string line;
    char buf[64];
    for (const XValue& v : n.values) {
        if (v.kind == XValue::String) {
            line += "\"" + v.text + "\"";
        } else if (v.kind == XValue::Int) {
            std::snprintf(buf, sizeof buf, "%u", uint32_t(v.number));
            line += buf;
        } else {
            // Nine significant digits are enough to restore any 32-bit float. A value of 2 prints
            // as "2" and gets ".0" below; the "n" in that test spares "inf" and "nan".
            std::snprintf(buf, sizeof buf, "%.9g", v.number);
            line += buf;
            // Keeps the value a float when read back.
            if (!std::strpbrk(buf, ".eEn")) line += ".0";
        }
        line += v.separator;
        // Lines break after a semicolon or once past 80 characters, which a reader takes as mere
        // blanks.
        if (v.separator.find(';') != std::string::npos || line.size() > 80) {
            o += pad + "  " + line + "\n";
            line.clear();
        }
    }
    if (!line.empty()) o += pad + "  " + line + "\n";
    for (const XNode& c : n.children) WriteTextNode(o, c, indent + 1);
    o += pad + "}\n";
}

}  // namespace

// The header is "xof ", four bytes of version that are not checked, four of encoding and four of
// float size. The result is emptied at the start and again when parsing fails, so false never
// leaves a partial tree. The error string is written only on failure.
bool XParse(const uint8_t* data, size_t size, XDocument& out, std::string* error) {
    out.objects.clear();
    auto fail = [&](const char* why) {
        if (error) *error = why;
        return false;
    };
    if (!data || size < 16 || std::memcmp(data, "xof ", 4) != 0) return fail("not a .x file");
    std::string format(reinterpret_cast<const char*>(data + 8), 4);
    std::string floatSize(reinterpret_cast<const char*>(data + 12), 4);
    int floatBytes = floatSize == "0064" ? 8 : 4;
    if (floatSize != "0032" && floatSize != "0064") return fail("bad float size");
    if (format != "txt " && format != "bin ") return fail("unsupported encoding");
    TextLexer text(data + 16, size - 16);
    BinaryLexer bin(data + 16, size - 16, floatBytes);
    // Both lexers merely hold pointers, so making the unused one costs little. The cast gives both
    // branches the type Lexer&, so the parser refers to the chosen lexer itself.
    Parser parser(format == "txt " ? static_cast<Lexer&>(text) : bin);
    bool ok = parser.ParseFile(out);
    if (!ok) {
        if (error) *error = parser.error;
        out.objects.clear();
    }
    return ok;
}

std::vector<uint8_t> XWrite(const XDocument& doc, bool binary) {
    std::vector<uint8_t> out;
    // XParse expects the body at byte 16, so each header has exactly 16 characters before it; the
    // newline of the text form is already part of the body.
    const char* header = binary ? "xof 0303bin 0032" : "xof 0303txt 0032\n";
    out.insert(out.end(), header, header + std::strlen(header));
    if (binary) {
        for (const XNode& n : doc.objects) WriteBinaryNode(out, n);
    } else {
        std::string text;
        for (const XNode& n : doc.objects) WriteTextNode(text, n, 0);
        out.insert(out.end(), text.begin(), text.end());
    }
    return out;
}
