/*
 * Reads effect descriptions and the index that maps effect names to their files. An effect's text
 * is read twice: first for its length, then for its speed and elements, whose time spans are cut
 * to that length. A bad line fails a whole description, while the index only counts its bad lines
 * and goes on. File, picture, model and clip names must all pass the same plain-name test, which
 * keeps them free of paths.
 */
#include "EffectFile.h"

#include <algorithm>
#include <cctype>
#include "TextFile.h"

namespace world {
namespace {

constexpr char EXTENSION[] = ".fxo";

// At most 63 bytes, with no space, control character, slash or "..", so a name cannot lead out of
// its folder. Bytes from 0x80 up are let through.
bool IsPlainName(std::string_view name) {
    if (name.empty() || name.size() > 63 || name.find("..") != std::string_view::npos) return false;
    for (unsigned char c : name)
        if (c < 0x21 || c == 0x7F || c == '/' || c == '\\') return false;
    return true;
}

bool EndsWithExtension(std::string_view name) {
    // sizeof counts the terminating zero, so this is 4.
    const size_t n = sizeof EXTENSION - 1;
    if (name.size() < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(name[name.size() - n + i])) != EXTENSION[i]) return false;
    return true;
}

// Words i and i + 1 are the start and end in ms. The end is cut to the play's length: with length
// 1000, "200 5000" becomes 200 to 1000. A start beyond the length passes here and is dropped by
// EffectDesc::Parse.
bool ParseSpan(const TextFile& in, size_t i, DWORD length, EffectElement* e) {
    long long from = 0, to = 0;
    if (!in.Int(i, 0, EFFECT_MAX_LENGTH, &from) || !in.Int(i + 1, 0, EFFECT_MAX_LENGTH, &to) || to <= from) return false;
    e->dwFrom = static_cast<DWORD>(from);
    e->dwTo = static_cast<DWORD>(std::min<long long>(to, length));
    return true;
}

// The optional picture at word i: a plain name when it is there.
bool ParsePicture(const TextFile& in, size_t i, EffectElement* e) {
    if (in.Count() <= i) return true;
    if (!IsPlainName(in.Word(i))) return false;
    e->strPicture = std::string(in.Word(i));
    return true;
}

}  // namespace

// The object is reset first, so after a failure it holds the defaults and not its former contents.
// Elements gather in a local description that is moved in only at the end.
bool EffectDesc::Parse(std::string_view text, std::string* error) {
    *this = EffectDesc();
    TextFile in(text);
    if (!in.ReadHeader(EFFECT_HEADER, EFFECT_VERSION)) {
        if (error) *error = "not an effect file";
        return false;
    }
    // The length bounds the elements' spans, so it is read first wherever it stands.
    EffectDesc desc;
    // A second reader over the same text, because a reader only moves forward and the main pass
    // still needs its lines. If several length lines stand in the text, the last one counts.
    TextFile scan(text);
    scan.NextLine();
    while (scan.NextLine()) {
        if (scan.Word(0) != "length") continue;
        long long length = 0;
        if (scan.Count() != 2 || !scan.Int(1, 1, EFFECT_MAX_LENGTH, &length)) {
            if (error) *error = scan.Error("length: not 1 to 60000 ms");
            return false;
        }
        desc.dwLength = static_cast<DWORD>(length);
    }
    while (in.NextLine()) {
        const std::string_view key = in.Word(0);
        const size_t n = in.Count();
        // A fresh element for each line, so nothing carries over from the one before; a speed line
        // leaves it unused.
        EffectElement e;
        bool ok = true;
        if (key == "length") {
            continue;
        } else if (key == "speed") {
            ok = n == 2 && in.Float(1, &desc.fSpeed, 1000.0f) && desc.fSpeed >= 0.5f;
        } else if (key == "particles") {
            e.kind = EffectElementKind::Particles;
            // The && chain stops at the first bad value, and the word count is tested before any
            // word is read. The ninth word, the picture, may be left out.
            ok = (n == 8 || n == 9) && in.Int(1, 1, EFFECT_MAX_PARTICLES, &e.nCount) && in.Colour(2, &e.dwColour) &&
                 in.Float(3, &e.fSize, 100.0f) && e.fSize > 0.0f && in.Float(4, &e.fSpeed, 1000.0f) &&
                 in.Float(5, &e.fRise, 1000.0f) && ParseSpan(in, 6, desc.dwLength, &e) && ParsePicture(in, 8, &e);
        } else if (key == "billboard") {
            e.kind = EffectElementKind::Billboard;
            ok = (n == 6 || n == 7) && in.Colour(1, &e.dwColour) && in.Float(2, &e.fSize, 100.0f) && e.fSize > 0.0f &&
                 in.Float(3, &e.fRise, 1000.0f) && ParseSpan(in, 4, desc.dwLength, &e) && ParsePicture(in, 6, &e);
        } else if (key == "decal") {
            e.kind = EffectElementKind::Decal;
            ok = (n == 6 || n == 7) && in.Colour(1, &e.dwColour) && in.Float(2, &e.fSize, 100.0f) && e.fSize > 0.0f &&
                 in.Float(3, &e.fSpin, 100000.0f) && ParseSpan(in, 4, desc.dwLength, &e) && ParsePicture(in, 6, &e);
        } else if (key == "model") {
            e.kind = EffectElementKind::Model;
            // "-" stands for no clip and leaves strClip empty.
            ok = n == 6 && IsPlainName(in.Word(1)) && (in.Word(2) == "-" || IsPlainName(in.Word(2))) &&
                 in.Float(3, &e.fSize, 100.0f) && e.fSize > 0.0f && ParseSpan(in, 4, desc.dwLength, &e);
            if (ok) {
                e.strModel = std::string(in.Word(1));
                if (in.Word(2) != "-") e.strClip = std::string(in.Word(2));
            }
        } else {
            if (error) *error = in.Error("unknown word \"" + std::string(key.substr(0, 32)) + "\"");
            return false;
        }
        if (!ok) {
            if (error) *error = in.Error(std::string(key) + ": bad values");
            return false;
        }
        if (key == "speed") continue;
        // With length 1000, an element from 1000 to 1500 goes here. It was still checked for bad
        // values, but does not count towards the limit below.
        if (e.dwFrom >= desc.dwLength) continue;  // starts after the play: never shows
        if (desc.vecElements.size() >= EFFECT_MAX_ELEMENTS) {
            if (error) *error = in.Error("more than 16 elements");
            return false;
        }
        desc.vecElements.push_back(std::move(e));
    }
    *this = std::move(desc);
    return true;
}

// Each line is a file name, blanks, then the effect's name, which may itself hold blanks:
// "boom.fxo  Big Boom" maps "Big Boom" to "boom.fxo". A name given twice keeps its last file.
void EffectIndex::Parse(std::string_view text) {
    mapFile.clear();
    nBadLines = 0;
    TextFile in(text);
    std::string_view line;
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (in.NextRawLine(&line)) {
        while (!line.empty() && blank(line.front())) line.remove_prefix(1);
        while (!line.empty() && blank(line.back())) line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;
        size_t end = 0;
        while (end < line.size() && !blank(line[end])) ++end;
        const std::string_view file = line.substr(0, end);
        std::string_view name = line.substr(end);
        while (!name.empty() && blank(name.front())) name.remove_prefix(1);
        if (name.empty() || !IsPlainName(file)) {
            ++nBadLines;
            continue;
        }
        mapFile[std::string(name)] = std::string(file);
    }
}

// Gives "" for a name that is not plain. The extension is matched in any case and then kept as
// written, so "Boom.FXO" stays unchanged.
std::string EffectFileName(std::string_view name) {
    if (!IsPlainName(name)) return "";
    std::string file(name);
    if (!EndsWithExtension(name)) {
        // The result must keep to the 63 bytes as well: a name of 59 still takes the extension,
        // one of 60 does not.
        if (file.size() + sizeof EXTENSION - 1 > 63) return "";
        file += EXTENSION;
    }
    return file;
}

}  // namespace world
