#pragma once
// The .x file as a tree of data objects, in the text and the binary encodings. Templates in
// the file are skipped: the readers above this layer know the layout of every object they
// use and take its members in order from `values`.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Objects nest at most this deep; the walks over frame trees keep to the same bound.
constexpr int kXMaxNesting = 128;

struct XValue {
    enum Kind : uint8_t { Int, Float, String };
    Kind kind = Int;
    double number = 0;
    std::string text;
    std::string separator = ";";  // written after the value in the text encoding
};

struct XNode {
    std::string type;  // template name; empty for a reference
    std::string name;  // object name, or the referenced name
    bool isReference = false;
    std::vector<XValue> values;   // data members, flattened in file order
    std::vector<XNode> children;  // nested objects and references, in file order

    void AddInt(uint32_t v, const char* sep = ";") {
        values.push_back({XValue::Int, double(v), {}, sep});
    }
    void AddFloat(float v, const char* sep = ";") { values.push_back({XValue::Float, v, {}, sep}); }
    void AddString(const std::string& s, const char* sep = ";") {
        values.push_back({XValue::String, 0, s, sep});
    }
    // Ends the last value with sep (the end of an array or of a structure member).
    void EndWith(const char* sep) {
        if (!values.empty()) values.back().separator = sep;
    }
};

struct XDocument {
    std::vector<XNode> objects;
};

// Parses a whole file ("xof 0303txt 0032" or "bin", 32- or 64-bit floats). On failure
// returns false with a short reason in error.
bool XParse(const uint8_t* data, size_t size, XDocument& out, std::string* error = nullptr);
// Writes text or binary (32-bit floats).
std::vector<uint8_t> XWrite(const XDocument& doc, bool binary);
