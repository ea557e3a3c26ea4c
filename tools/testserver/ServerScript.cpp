/*
 * Turns a script text into settings, replies and greetings of a test server. LoadScript splits
 * each line into words and offers it first to ParseConversation, which hands world lines on to
 * ParseWorld; both store their work as Setting closures. Any other line names a server and adds an
 * Item to a reply Entry or a greeting, or sets a flag. The server is touched only after the last
 * line has parsed, so an error leaves it unchanged: first the settings run in script order, then
 * the entries, greetings and silence are installed.
 */
#include "ServerScript.h"

#include <cstdlib>
#include <functional>
#include <map>
#include <sstream>

#include "Conversation.h"
#include "World.h"

namespace testserver {
namespace {

// Quotes may open inside a word and are dropped: S:"a b" becomes the one word S:a b, and "" alone
// gives an empty word. False means that a quote was still open at the line's end.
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
                // A backslash escapes inside quotes only. Outside them it is an ordinary
                // character, so an unquoted path keeps its backslashes and a quoted one needs them
                // doubled.
                char e = line[i++];
                if (e == 'x' && i + 2 <= line.size()) {
                    // Exactly two characters are taken as the byte's hex digits: \x41B gives the
                    // two bytes A and B.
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

// Base 0 takes 0x10 as 16 and, by the C rule, a leading zero as octal, so 010 is 8. The whole text
// must be used up, which refuses 12a, and *value is written only on success.
bool ParseNumber(const std::string& text, unsigned long max, unsigned long* value) {
    if (text.empty()) return false;
    char* end = nullptr;
    unsigned long v = std::strtoul(text.c_str(), &end, 0);
    if (*end != '\0' || v > max) return false;
    *value = v;
    return true;
}

// Appends to *bytes, so several words can build one run. Blanks and colons are dropped before
// pairing: 0A:ff gives the bytes 0A and FF, while 0A:f has three digits and fails.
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

// A field is one letter, a colon and its value. An empty value fails for the numbers B, W and D
// but is accepted for S and X.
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

// What all the reply, raw, close and drop lines for one request type add up to; drop overrides the
// rest when the request comes.
struct Entry {
    std::vector<Item> items;
    bool close = false;
    bool drop = false;
};

void SendItems(Session& session, const std::vector<Item>& items) {
    for (const Item& item : items) {
        if (item.raw) session.SendRaw(item.bytes);
        else session.Send(item.type, item.fields);
    }
}

// A number, or "auto" as kAutomatic.
bool ParseResult(const std::string& word, int* result) {
    unsigned long v = 0;
    if (word == "auto") *result = kAutomatic;
    else if (ParseNumber(word, 0xFF, &v)) *result = static_cast<int>(v);
    else return false;
    return true;
}

using Setting = std::function<void(TestServer&)>;

// The world's lines ("world ..."). True with *why set on an error.
bool ParseWorld(const std::vector<std::string>& w, std::vector<Setting>* out, std::string* why) {
    auto bad = [why](const std::string& reason) {
        *why = reason;
        return true;
    };
    // Wraps an edit of the world's options as a Setting, to run once the whole script has parsed.
    // The values must be captured by copy, since the line's words are gone by then.
    auto change = [out](std::function<void(WorldOptions&)> f) {
        out->push_back([f = std::move(f)](TestServer& server) { server.GetWorld().Change(f); });
        return true;
    };
    std::vector<unsigned long> n;
    // The words after the key as numbers of at most max each, between least and most of them.
    auto numbers = [&](size_t least, size_t most, unsigned long max) {
        if (w.size() < 2 + least || w.size() > 2 + most) return false;
        n.clear();
        for (size_t i = 2; i < w.size(); ++i) {
            unsigned long v = 0;
            if (!ParseNumber(w[i], max, &v)) return false;
            n.push_back(v);
        }
        return true;
    };
    if (w.size() < 2) return bad("expected on, off or a world setting");
    const std::string& key = w[1];
    if (key == "on" || key == "off") {
        if (w.size() != 2) return bad("expected nothing after " + key);
        const bool on = key == "on";
        return change([on](WorldOptions& o) { o.enabled = on; });
    }
    if (key == "map") {
        // One limit serves both numbers, so the kind's smaller range is tested apart: "map 1 300"
        // passes numbers and fails here.
        if (!numbers(1, 2, 0xFFFF) || (n.size() == 2 && n[1] > 0xFF)) return bad("expected <map id> [<kind>]");
        const auto id = uint16_t(n[0]);
        const int kind = n.size() == 2 ? int(n[1]) : -1;
        return change([id, kind](WorldOptions& o) {
            o.mapId = id;
            if (kind >= 0) o.mapKind = uint8_t(kind);
        });
    }
    if (key == "start") {
        if (!numbers(2, 3, 499) || (n.size() == 3 && n[2] > 3)) return bad("expected <x> <y> [<layer>] (cells 0-499, layer 0-3)");
        // A layer left out is set to 0, unlike the kind of a map line, which is then left alone.
        const int x = int(n[0]), y = int(n[1]), layer = n.size() == 3 ? int(n[2]) : 0;
        return change([=](WorldOptions& o) {
            o.startX = x;
            o.startY = y;
            o.layer = uint8_t(layer);
        });
    }
    if (key == "zone") {
        if (w.size() != 3 || w[2].empty()) return bad("expected a zone file");
        const std::string file = w[2];
        return change([file](WorldOptions& o) { o.zoneFile = file; });
    }
    // Settings that are a single int share one path: the table gives the key, the inclusive limits
    // and the member to write. A further setting of that shape needs only a row.
    struct Number {
        const char* key;
        unsigned long least, most;
        int WorldOptions::*field;
    };
    static const Number kNumbers[] = {
        {"walkers", 0, kMaxWalkers, &WorldOptions::walkers}, {"step", 10, 600000, &WorldOptions::stepMs},
        {"stride", 1, 10, &WorldOptions::stride},            {"roam", 1, 499, &WorldOptions::roam},
        {"comeandgo", 0, 100000, &WorldOptions::comeAndGo},
    };
    for (const Number& k : kNumbers) {
        if (key != k.key) continue;
        // The upper limit is checked inside numbers and the lower one here: "step 5" parses, falls
        // below 10 and gives "expected step 10 to 600000".
        if (!numbers(1, 1, k.most) || n[0] < k.least)
            return bad(std::string("expected ") + k.key + " " + std::to_string(k.least) + " to " + std::to_string(k.most));
        const int v = int(n[0]);
        const auto field = k.field;
        return change([v, field](WorldOptions& o) { o.*field = v; });
    }
    if (key == "monsters") {
        // The limit passed is that of the type; the count is held to kMaxMonsters afterwards. A
        // type of 0 is refused, and one left out keeps monsterType as it is.
        if (!numbers(1, 2, 0xFFFF) || n[0] > kMaxMonsters || (n.size() == 2 && n[1] == 0))
            return bad("expected monsters 0 to " + std::to_string(kMaxMonsters) + " [<type 1-65535>]");
        const int count = int(n[0]);
        const int type = n.size() == 2 ? int(n[1]) : -1;
        return change([count, type](WorldOptions& o) {
            o.monsters = count;
            if (type > 0) o.monsterType = uint16_t(type);
        });
    }
    if (key == "monsterarea") {
        if (!numbers(3, 3, 499) || n[2] < 1) return bad("expected <x> <y> <radius> (cells 0-499, radius 1 or more)");
        const int x = int(n[0]), y = int(n[1]), radius = int(n[2]);
        return change([=](WorldOptions& o) {
            o.monsterX = x;
            o.monsterY = y;
            o.monsterRadius = radius;
        });
    }
    if (key == "monstersight") {
        if (!numbers(1, 1, 499) || n[0] < 1) return bad("expected monstersight 1 to 499");
        const int sight = int(n[0]);
        return change([sight](WorldOptions& o) { o.monsterSight = sight; });
    }
    if (key == "seed") {
        if (!numbers(1, 1, 0xFFFFFFFFul)) return bad("expected a seed");
        const auto seed = uint32_t(n[0]);
        return change([seed](WorldOptions& o) { o.seed = seed; });
    }
    return bad("unknown world setting '" + key + "'");
}

// The conversation's lines. False when the line is none of them; true with *why set on an error.
bool ParseConversation(const std::vector<std::string>& w, std::vector<Setting>* out, std::string* why) {
    const std::string& verb = w[0];
    unsigned long v = 0;
    // Every error ends the line's parse as handled, with the reason.
    auto bad = [why](const std::string& reason) {
        *why = reason;
        return true;
    };
    // A missing word and a bad one give the same message. Each successful call overwrites v, so
    // its value has to be copied out before the next one.
    auto number = [&](size_t i, unsigned long max, const char* what) -> bool {
        if (i < w.size() && ParseNumber(w[i], max, &v)) return true;
        *why = std::string("expected ") + what;
        return false;
    };
    if (verb == "login") {
        if (!number(1, 0xFF, "a login result")) return true;
        const uint8_t result = uint8_t(v);
        if (w.size() != 2 && w.size() != 4) return bad("expected two hand-over strings or none");
        std::string first = w.size() == 4 ? w[2] : "", second = w.size() == 4 ? w[3] : "";
        // Kept apart from the strings themselves, so that two empty words set empty sessions while
        // no words leave the sessions alone.
        const bool strings = w.size() == 4;
        out->push_back([=](TestServer& server) {
            Conversation& c = server.GetConversation();
            c.SetLoginResult(result);
            if (strings) c.SetSession(first, second);
        });
        return true;
    }
    if (verb == "gamelogin") {
        if (!number(1, 0xFF, "a game login result")) return true;
        const uint8_t result = uint8_t(v);
        out->push_back([=](TestServer& server) { server.GetConversation().SetGameLoginResult(result); });
        return true;
    }
    if (verb == "character" || verb == "nocharacter") {
        if (!number(1, kCharacterSlots - 1, "a slot 0 to 2")) return true;
        const int slot = int(v);
        // Starts blank, so nocharacter empties the slot, and a character line resets whatever it
        // leaves out instead of keeping the slot's old values.
        Character ch;
        if (verb == "character") {
            if (w.size() < 3 || w[2].empty()) return bad("expected a character name");
            // The four levels come together or not at all: with them the line has nine words,
            // without them three to five.
            if (w.size() != 3 && w.size() != 4 && w.size() != 5 && w.size() != 9)
                return bad("expected <slot> <name> [<kind> [<job> [<A> <B> <C> <D>]]]");
            ch.name = w[2];
            if (w.size() > 3) {
                if (!number(3, 0xFF, "a kind")) return true;
                ch.kind = uint8_t(v);
            }
            if (w.size() > 4) {
                if (!number(4, 0xFF, "a job")) return true;
                ch.job = uint8_t(v);
            }
            for (size_t i = 5; i < w.size(); ++i) {
                if (!number(i, 0xFFFFFFFFul, "a class level")) return true;
                ch.levels[i - 5] = uint32_t(v);
            }
        }
        out->push_back([=](TestServer& server) { server.GetConversation().SetCharacter(slot, ch); });
        return true;
    }
    if (verb == "create" || verb == "delete") {
        int result = 0;
        if (w.size() != 2 || !ParseResult(w[1], &result)) return bad("expected a result or auto");
        if (verb == "create") out->push_back([=](TestServer& server) { server.GetConversation().SetCreateResult(result); });
        else out->push_back([=](TestServer& server) { server.GetConversation().SetDeleteResult(result); });
        return true;
    }
    if (verb == "enter") {
        if (w.size() != 2 || (w[1] != "on" && w[1] != "off")) return bad("expected on or off");
        const bool enter = w[1] == "on";
        out->push_back([=](TestServer& server) { server.GetConversation().SetEnterGame(enter); });
        return true;
    }
    if (verb == "speed") {
        if (w.size() != 2) return bad("expected a speed");
        if (!number(1, 0xFF, "a speed")) return true;
        const uint8_t speed = uint8_t(v);
        out->push_back([=](TestServer& server) { server.GetConversation().SetOwnSpeed(speed); });
        return true;
    }
    if (verb == "world") return ParseWorld(w, out, why);
    if (verb == "afterenter") {
        if (!number(1, 0xFFFF, "a message type")) return true;
        const uint16_t type = uint16_t(v);
        Fields fields;
        for (size_t i = 2; i < w.size(); ++i)
            if (!ParseField(w[i], &fields)) return bad("bad field '" + w[i] + "'");
        // These messages pile up: loading a second script adds to those of the first.
        out->push_back([=](TestServer& server) { server.GetConversation().AddAfterEnter(type, fields); });
        return true;
    }
    return false;
}

}  // namespace

// Load a script after Start when the built-in replies are in use: Start installs them over entries
// of the same types, and a lone close line copies the reply it finds at this moment. It must not
// run inside a reply, because SetReply and GetReply lock the mutex the server's thread holds
// there.
bool LoadScript(TestServer& server, const std::string& text, std::string* error) {
    // Keyed by server and request type, so lines for the same type gather in one Entry in script
    // order.
    std::map<std::pair<int, uint16_t>, Entry> replies;
    std::vector<Setting> settings;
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
        // Counted before blank and comment lines are skipped, so the number in an error matches
        // the text.
        ++number;
        std::vector<std::string> w;
        if (!SplitWords(line, &w)) return fail("unterminated quote");
        if (w.empty()) continue;
        std::string why;
        if (ParseConversation(w, &settings, &why)) {
            if (!why.empty()) return fail(why);
            continue;
        }
        ServerKind kind;
        // From here on the second word is a server. This is tested before the verb, so an unknown
        // verb standing alone is reported as a missing server.
        if (w.size() < 2 || !ParseServer(w[1], &kind)) return fail("expected a server (login or game)");
        const std::string& verb = w[0];
        if (verb == "silent") {
            silent[kind] = true;
            continue;
        }
        unsigned long first = 0;
        // The request type to answer for reply, raw, close and drop, but the type of the message
        // itself for greet.
        if (w.size() < 3 || !ParseNumber(w[2], 0xFFFF, &first)) return fail("expected a type number");
        if (verb == "close" || verb == "drop") {
            (verb == "close" ? replies[{kind, uint16_t(first)}].close : replies[{kind, uint16_t(first)}].drop) = true;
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

    for (const auto& set : settings) set(server);
    for (auto& [key, entry] : replies) {
        const ServerKind kind = static_cast<ServerKind>(key.first);
        // Only "close": the type keeps its reply, and the connection closes behind it.
        ReplyFunction kept = entry.items.empty() && !entry.drop ? server.GetReply(kind, key.second) : ReplyFunction();
        // Both entry and kept are held by value, since the map ends with this function while the
        // reply lives on in the server. kept is set only when there are no items, so a request is
        // answered by one or the other.
        server.SetReply(kind, key.second, [entry = std::move(entry), kept](Session& session, const Request& request) {
            if (entry.drop) {
                session.Close();
                return;
            }
            if (kept) kept(session, request);
            SendItems(session, entry.items);
            // Close only marks the connection; what was queued above still goes out first.
            if (entry.close) session.Close();
        });
    }
    // A script only adds here: without greet lines an earlier connect handler stays, and no line
    // switches silence off.
    for (int k = 0; k < kServerKinds; ++k) {
        if (!greetings[k].empty())
            server.SetOnConnect(static_cast<ServerKind>(k),
                                [items = std::move(greetings[k])](Session& session) { SendItems(session, items); });
        if (silent[k]) server.SetSilent(static_cast<ServerKind>(k), true);
    }
    return true;
}

}  // namespace testserver
