#include "ServerScript.h"

#include <cstdlib>
#include <map>
#include <sstream>

namespace testserver {
namespace {

bool SplitWords(const std::string& line, std::vector<std::string>* words) {
    words->clear();
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        if (i >= line.size() || line[i] == '#') break;
        std::string word;
        bool quoted = false;
        while (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t' && line[i] != '\r'))) {
            char c = line[i++];
            if (c == '"') {
                quoted = !quoted;
            } else if (c == '\\' && quoted && i < line.size()) {
                char e = line[i++];
                if (e == 'x' && i + 2 <= line.size()) {
                    word += static_cast<char>(std::strtol(line.substr(i, 2).c_str(), nullptr, 16));
                    i += 2;
                } else {
                    word += e;
                }
            } else {
                word += c;
            }
        }
        if (quoted) return false;
        words->push_back(word);
    }
    return true;
}

bool ParseNumber(const std::string& text, unsigned long max, unsigned long* value) {
    if (text.empty()) return false;
    char* end = nullptr;
    unsigned long v = std::strtoul(text.c_str(), &end, 0);
    if (*end != '\0' || v > max) return false;
    *value = v;
    return true;
}

bool ParseHex(const std::string& text, std::vector<uint8_t>* bytes) {
    std::string digits;
    for (char c : text)
        if (c != ' ' && c != ':') digits += c;
    if (digits.size() % 2) return false;
    for (size_t i = 0; i < digits.size(); i += 2) {
        char* end = nullptr;
        std::string pair = digits.substr(i, 2);
        long v = std::strtol(pair.c_str(), &end, 16);
        if (*end != '\0') return false;
        bytes->push_back(static_cast<uint8_t>(v));
    }
    return true;
}

bool ParseServer(const std::string& word, ServerKind* kind) {
    if (word == "login") *kind = LOGIN;
    else if (word == "game") *kind = GAME;
    else return false;
    return true;
}

bool ParseField(const std::string& word, Fields* fields) {
    if (word.size() < 2 || word[1] != ':') return false;
    const std::string value = word.substr(2);
    unsigned long v = 0;
    switch (word[0]) {
        case 'B': if (!ParseNumber(value, 0xFF, &v)) return false; fields->Byte(uint8_t(v)); return true;
        case 'W': if (!ParseNumber(value, 0xFFFF, &v)) return false; fields->Word(uint16_t(v)); return true;
        case 'D': if (!ParseNumber(value, 0xFFFFFFFFul, &v)) return false; fields->Dword(uint32_t(v)); return true;
        case 'S': fields->String(value); return true;
        case 'X': {
            std::vector<uint8_t> bytes;
            if (!ParseHex(value, &bytes)) return false;
            fields->Raw(bytes.data(), bytes.size());
            return true;
        }
        default: return false;
    }
}

// One outgoing item: a message (framed and enciphered when sent) or raw bytes.
struct Item {
    bool raw = false;
    uint16_t type = 0;
    Fields fields;
    std::vector<uint8_t> bytes;
};

struct Entry {
    std::vector<Item> items;
    bool close = false;
};

void SendItems(Session& session, const std::vector<Item>& items) {
    for (const Item& item : items) {
        if (item.raw) session.SendRaw(item.bytes);
        else session.Send(item.type, item.fields);
    }
}

}  // namespace

bool LoadScript(TestServer& server, const std::string& text, std::string* error) {
    std::map<std::pair<int, uint16_t>, Entry> replies;
    std::vector<Item> greetings[kServerKinds];
    bool silent[kServerKinds] = {false, false};

    std::istringstream lines(text);
    std::string line;
    int number = 0;
    auto fail = [&](const std::string& why) {
        if (error) *error = "line " + std::to_string(number) + ": " + why;
        return false;
    };
    while (std::getline(lines, line)) {
        ++number;
        std::vector<std::string> w;
        if (!SplitWords(line, &w)) return fail("unterminated quote");
        if (w.empty()) continue;
        ServerKind kind;
        if (w.size() < 2 || !ParseServer(w[1], &kind)) return fail("expected a server (login or game)");
        const std::string& verb = w[0];
        if (verb == "silent") {
            silent[kind] = true;
            continue;
        }
        unsigned long first = 0;
        if (w.size() < 3 || !ParseNumber(w[2], 0xFFFF, &first)) return fail("expected a type number");
        if (verb == "close") {
            replies[{kind, uint16_t(first)}].close = true;
            continue;
        }
        Item item;
        if (verb == "raw") {
            item.raw = true;
            for (size_t i = 3; i < w.size(); ++i)
                if (!ParseHex(w[i], &item.bytes)) return fail("bad hex bytes '" + w[i] + "'");
            replies[{kind, uint16_t(first)}].items.push_back(std::move(item));
            continue;
        }
        size_t fieldStart = 3;
        if (verb == "reply") {
            unsigned long type = 0;
            if (w.size() < 4 || !ParseNumber(w[3], 0xFFFF, &type)) return fail("expected the reply's type");
            item.type = uint16_t(type);
            fieldStart = 4;
        } else if (verb == "greet") {
            item.type = uint16_t(first);
        } else {
            return fail("unknown directive '" + verb + "'");
        }
        for (size_t i = fieldStart; i < w.size(); ++i)
            if (!ParseField(w[i], &item.fields)) return fail("bad field '" + w[i] + "'");
        if (verb == "reply") replies[{kind, uint16_t(first)}].items.push_back(std::move(item));
        else greetings[kind].push_back(std::move(item));
    }

    for (auto& [key, entry] : replies) {
        server.SetReply(static_cast<ServerKind>(key.first), key.second,
                        [entry = std::move(entry)](Session& session, const Request&) {
                            SendItems(session, entry.items);
                            if (entry.close) session.Close();
                        });
    }
    for (int k = 0; k < kServerKinds; ++k) {
        if (!greetings[k].empty())
            server.SetOnConnect(static_cast<ServerKind>(k),
                                [items = std::move(greetings[k])](Session& session) { SendItems(session, items); });
        if (silent[k]) server.SetSilent(static_cast<ServerKind>(k), true);
    }
    return true;
}

}  // namespace testserver
