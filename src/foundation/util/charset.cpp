/*
 * Converts text between UTF-8 and Windows-1252 and compares UTF-8 text without regard to case.
 * DecodeOne is the single strict reader of UTF-8: validation, conversion to Windows-1252 and
 * folding go through it, and its callers decide what a result of 0 means. In the other direction,
 * bytes pass through CodePointFromWin1252 and then AppendUtf8. One table serves both directions of
 * the code page, so they cannot drift apart. Functions that take `out` append to it and keep its
 * earlier content.
 */
#include "foundation/util/charset.h"

namespace foundation {
namespace {

// Code points of bytes 0x80..0x9F in Windows-1252 (the rest equal Latin-1).
constexpr char32_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

// Decodes one UTF-8 sequence at `i`; returns its length, 0 when malformed.
size_t DecodeOne(std::string_view s, size_t i, char32_t& cp) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    }
    size_t len;
    char32_t min;
    // 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII, and
    // 0x80..0xBF because they only continue a sequence.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2, cp = b0 & 0x1F, min = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3, cp = b0 & 0x0F, min = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4, cp = b0 & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    // With a cut-off sequence refused here, the loop below can read s[i + k] without a bound
    // check.
    if (i + len > s.size()) return 0;
    for (size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    // `min` catches overlong forms that the lead byte lets through: E0 80 80 has a valid shape but
    // gives cp 0, below 0x800. F4 90 80 80 gives 0x110000, over the upper limit.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

char32_t FoldCodePoint(char32_t cp) {
    if (cp >= 'A' && cp <= 'Z') return cp + 32;
    // 0xD7 is the multiplication sign, which has no case. Letters and results lie in 0xC0..0xFE,
    // two bytes each in UTF-8, and EqualsNoCase depends on folding never changing a length.
    if (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7) return cp + 32;
    return cp;
}

}  // namespace

bool IsValidUtf8(std::string_view bytes) {
    for (size_t i = 0; i < bytes.size();) {
        char32_t cp;
        size_t n = DecodeOne(bytes, i, cp);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

char32_t CodePointFromWin1252(unsigned char byte) {
    if (byte >= 0x80 && byte <= 0x9F) return kHigh[byte - 0x80];
    return byte;
}

int Win1252FromCodePoint(char32_t cp) {
    // 0x80..0x9F must go on to the table: 0x81 is found there and keeps its value, while 0x80 is
    // not and gives -1.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
    for (int i = 0; i < 32; ++i) {
        if (kHigh[i] == cp) return 0x80 + i;
    }
    return -1;
}

std::string Win1252ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 4);
    AppendWin1252AsUtf8(out, bytes);
    return out;
}

std::string Utf8ToWin1252(std::string_view utf8, char replacement) {
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        char32_t cp;
        size_t n = DecodeOne(utf8, i, cp);
        if (n == 0) {
            out += replacement;
            // Moving on by a single byte lets decoding pick up again at the next valid sequence; a
            // lone E2 82 at the end gives two replacements.
            ++i;
            continue;
        }
        int b = Win1252FromCodePoint(cp);
        out += b < 0 ? replacement : static_cast<char>(b);
        i += n;
    }
    return out;
}

// `rejected` is written only on failure. A U+FFFD present in the text itself is refused too, so
// `rejected` does not tell it from a malformed sequence.
bool Utf8ToWin1252Exact(std::string_view utf8, std::string& out, char32_t& rejected) {
    out.reserve(out.size() + utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        // Runs of ASCII go in whole: the XML blobs are almost all ASCII.
        size_t fim = i;
        while (fim < utf8.size() && static_cast<unsigned char>(utf8[fim]) < 0x80) ++fim;
        if (fim > i) {
            out.append(utf8.data() + i, fim - i);
            i = fim;
            continue;
        }
        char32_t cp;
        size_t n = DecodeOne(utf8, i, cp);
        if (n == 0) {
            rejected = 0xFFFD;
            return false;
        }
        int b = Win1252FromCodePoint(cp);
        if (b < 0) {
            rejected = cp;
            return false;
        }
        out += static_cast<char>(b);
        i += n;
    }
    return true;
}

void AppendWin1252AsUtf8(std::string& out, std::string_view bytes) {
    // Runs of ASCII go in whole: most stored text is ASCII.
    size_t start = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) continue;
        // `start` is the first byte not yet copied. For 61 E7 62, the E7 flushes "a", adds C3 A7
        // and moves `start` to 2; the append after the loop writes the "b".
        out.append(bytes.data() + start, i - start);
        AppendUtf8(out, CodePointFromWin1252(b));
        start = i + 1;
    }
    out.append(bytes.data() + start, bytes.size() - start);
}

std::string DecodeFileText(std::string_view bytes) {
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    // UTF-8 has to be tried first: every byte string can be read as Windows-1252, so that reading
    // would never fail.
    if (IsValidUtf8(bytes)) return std::string(bytes);
    return Win1252ToUtf8(bytes);
}

std::string FoldCase(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        char32_t cp;
        size_t n = DecodeOne(text, i, cp);
        if (n == 0) {  // a stray byte folds only when it is an ASCII letter (never: >= 0x80)
            out += text[i++];
            continue;
        }
        AppendUtf8(out, FoldCodePoint(cp));
        i += n;
    }
    return out;
}

namespace {

// The bytes of FoldCase(text) one at a time, without building the text.
class FoldedBytes {
public:
    explicit FoldedBytes(std::string_view text) : text_(text) {}
    // Decodes the next sequence only when the buffer is used up. There is no end check, so the
    // caller must not ask for more bytes than the text holds.
    unsigned char Next() {
        if (at_ == size_) {
            at_ = size_ = 0;
            char32_t cp;
            size_t n = DecodeOne(text_, pos_, cp);
            if (n == 0) {
                buffer_[size_++] = static_cast<unsigned char>(text_[pos_++]);
            } else {
                pos_ += n;
                // A valid sequence folds to one of the same length (see FoldCodePoint).
                cp = FoldCodePoint(cp);
                if (n == 1) {
                    buffer_[size_++] = static_cast<unsigned char>(cp);
                } else {
                    // Filled from the last byte back, since each step takes the low 6 bits: 0xE7
                    // puts A7 in buffer_[1] and leaves 3, which joins 0xC0 as C3.
                    for (size_t k = n; k-- > 1;) {
                        buffer_[k] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
                        cp >>= 6;
                    }
                    static constexpr unsigned char kLead[5] = {0, 0, 0xC0, 0xE0, 0xF0};
                    buffer_[0] = static_cast<unsigned char>(kLead[n] | cp);
                    size_ = n;
                }
            }
        }
        return buffer_[at_++];
    }

private:
    std::string_view text_;
    size_t pos_ = 0;
    unsigned char buffer_[4] = {};
    size_t size_ = 0, at_ = 0;
};

}  // namespace

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;  // folding keeps every sequence's length
    // Byte by byte over the folded forms: called for every element name
    // of a document, so nothing is allocated.
    FoldedBytes fa(a), fb(b);
    // Each side yields exactly as many bytes as its text has, a malformed byte counting as one, so
    // a.size() bounds both.
    for (size_t i = 0; i < a.size(); ++i)
        if (fa.Next() != fb.Next()) return false;
    return true;
}

std::string AsciiUpper(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        // Bytes of multi-byte UTF-8 sequences are outside a..z, so they pass unchanged.
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    }
    return out;
}

std::string AsciiLower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    }
    return out;
}

}  // namespace foundation
