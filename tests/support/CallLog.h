// What test doubles were asked to do, one text line per call, and the base of the generated
// recording doubles (RecordingX, made by gen_doubles.py from the interface headers).
//
// A line is the operation's name and its arguments as text, without blanks: "SetProgress(PRG_HP,200,120,0,0)".
// Queries (operations named Find*, Get*, Is*) are left out unless a test opts them in: a test expects what
// the code does, not the look-ups on the way.
// Arguments: strings plain (not quoted), a null string "null"; integers and enumerations in decimal,
// BYTE included; bool 1 or 0; floating point as %g; a vector {x,y,z} (a quaternion {x,y,z,w}), a rectangle
// {left,top,right,bottom}, and a pointer to a const one as its value; other pointers and output buffers
// "ptr" or "null" (a named object its name, NamePointer); any other object "{}". A double made with a
// prefix writes it first ("gui.Render()").
#pragma once
#include <gtest/gtest.h>

#include <any>
#include <cstdio>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace support {

class CallLog {
public:
    // Appends unless the operation is ignored or a query not opted in; the operation's name may carry its
    // double's prefix ("music.Play").
    void Add(const std::string& operation, const std::string& line);
    std::vector<std::string> Lines() const;
    void Clear();
    // Calls of these operations are not written from now on (per-frame ones such as "Update", "Render"):
    // a plain name leaves out the operation of every double, a prefixed one ("music.Update") of one.
    void Ignore(std::initializer_list<std::string> operations);
    // These queries are written from now on, named as for Ignore ("world.FindCharacter"), where the
    // look-up is the behaviour a test checks.
    void RecordQueries(std::initializer_list<std::string> operations);
    void RecordEveryQuery();
    // Back to the default: every call but the queries is written.
    void RecordDefault();
    // Find*, Get* and Is* (after the prefix).
    static bool IsQuery(const std::string& operation);
    int Count(const std::string& line) const;
    // The position of the first such line, -1 when there is none.
    int Index(const std::string& line) const;
    bool Has(const std::string& line) const { return Index(line) >= 0; }
    // The lines that begin with the text, in order ("SetProgress(" gives every progress call).
    std::vector<std::string> Starting(const std::string& text) const;
    // The lines written since the mark (Size() taken earlier).
    std::vector<std::string> Since(size_t mark) const;
    size_t Size() const;

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines;
    std::set<std::string> m_ignored;
    std::set<std::string> m_queries;  // opted in
    bool m_bEveryQuery = false;
};

// The expected lines appear among the lines in this order, others between them allowed: a test checks
// the effects it cares about and their order, not where they fall.
::testing::AssertionResult InOrder(const std::vector<std::string>& lines, const std::vector<std::string>& expected);

// The log the recording doubles write to unless they are given another.
CallLog& Calls();

template <class T>
concept Vector3Like = requires(const T& v) {
    v.x;
    v.y;
    v.z;
};
template <class T>
concept QuaternionLike = Vector3Like<T> && requires(const T& v) { v.w; };
template <class T>
concept RectLike = requires(const T& r) {
    r.left;
    r.top;
    r.right;
    r.bottom;
};

std::string NumberText(double value);  // %g

// Objects a test names (a creature double by its prefix, "m7"): a pointer argument that points at one is
// written as that name instead of "ptr", so that a line says which object a call was given.
void NamePointer(const void* pointer, const std::string& name);
void ForgetPointer(const void* pointer);
std::string PointerName(const void* pointer);  // empty for an unnamed pointer

inline std::string ArgText(const char* text) { return text ? text : "null"; }
inline std::string ArgText(char* buffer) { return buffer ? "ptr" : "null"; }  // an output buffer
inline std::string ArgText(std::string_view text) { return std::string(text); }
inline std::string ArgText(const std::string& text) { return text; }

template <class T>
std::string ArgText(const T& value) {
    if constexpr (std::is_same_v<T, bool>) {
        return value ? "1" : "0";
    } else if constexpr (std::is_enum_v<T>) {
        return std::to_string(static_cast<long long>(value));
    } else if constexpr (std::is_floating_point_v<T>) {
        return NumberText(value);
    } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
        return std::to_string(static_cast<long long>(value));
    } else if constexpr (std::is_integral_v<T>) {
        return std::to_string(static_cast<unsigned long long>(value));
    } else if constexpr (std::is_pointer_v<T>) {
        using P = std::remove_pointer_t<T>;
        if (!value) return "null";
        if constexpr (std::is_const_v<P> && (Vector3Like<P> || RectLike<P>)) return ArgText(*value);
        if constexpr (std::is_object_v<P>) {
            std::string name = PointerName(static_cast<const void*>(value));
            if (!name.empty()) return name;
        }
        return "ptr";
    } else if constexpr (QuaternionLike<T>) {
        return "{" + ArgText(value.x) + "," + ArgText(value.y) + "," + ArgText(value.z) + "," + ArgText(value.w) + "}";
    } else if constexpr (Vector3Like<T>) {
        return "{" + ArgText(value.x) + "," + ArgText(value.y) + "," + ArgText(value.z) + "}";
    } else if constexpr (RectLike<T>) {
        return "{" + ArgText(value.left) + "," + ArgText(value.top) + "," + ArgText(value.right) + "," +
               ArgText(value.bottom) + "}";
    } else {
        return "{}";
    }
}

// "Name(a,b,c)".
template <class... A>
std::string CallLine(const std::string& name, const A&... args) {
    std::string line = name + "(";
    bool first = true;
    ((line += (first ? "" : ",") + ArgText(args), first = false), ...);
    return line + ")";
}

// The zero value of a result type; a reference refers to a value of its own per type.
template <class R>
R ZeroResult() {
    if constexpr (std::is_void_v<R>) {
        return;
    } else if constexpr (std::is_reference_v<R>) {
        static std::remove_cvref_t<R> value{};
        return value;
    } else {
        return R{};
    }
}

// Records calls in a log and answers them with scripted results. A result is scripted by operation name:
// Returns gives the value to every later call, ReturnsOnce queues a value for one call (queued values come
// first). The value must be of the operation's result type, but any number converts to a number type and a
// string (const char* or std::string) answers const char* (the double keeps the text). To answer with a
// pointer to a derived class, name the type: Returns<IGuiProbe*>("GetProbe", &probe).
class Recorder {
public:
    Recorder(CallLog& log, std::string prefix) : m_pLog(&log), m_prefix(std::move(prefix)) {}

    template <class T>
    void Returns(const std::string& operation, T value) {
        std::lock_guard<std::mutex> lock(m_mutex);
        Script& script = m_script[operation];
        script.always = Stored(std::move(value));
        script.hasAlways = true;
    }
    template <class T>
    void ReturnsOnce(const std::string& operation, T value) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_script[operation].once.push_back(Stored(std::move(value)));
    }
    // Back to zero results.
    void ClearScript() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_script.clear();
    }
    CallLog& Log() const { return *m_pLog; }
    const std::string& Prefix() const { return m_prefix; }

protected:
    template <class... A>
    void RecordCall(const char* operation, const A&... args) const {
        const std::string name = m_prefix + operation;
        m_pLog->Add(name, CallLine(name, args...));
    }

    template <class R>
    R ScriptedResult(const char* operation) const {
        if constexpr (std::is_void_v<R>) {
            return;
        } else {
            using V = std::remove_cvref_t<R>;
            std::lock_guard<std::mutex> lock(m_mutex);
            const std::any* scripted = Take(operation);
            if (!scripted) return ZeroResult<R>();
            if constexpr (std::is_reference_v<R>) {
                if (const V* value = std::any_cast<V>(scripted)) return *value;
            } else {
                V value{};
                if (Convert(*scripted, &value)) return value;
            }
            ADD_FAILURE() << "the scripted result of " << operation << " is a " << scripted->type().name()
                          << ", not a " << typeid(V).name();
            return ZeroResult<R>();
        }
    }

private:
    struct Script {
        std::any always;
        bool hasAlways = false;
        std::deque<std::any> once;
        std::any current;  // the queued value last taken, alive until the next call
    };

    template <class T>
    static std::any Stored(T value) {
        if constexpr (std::is_same_v<std::decay_t<T>, const char*> || std::is_same_v<std::decay_t<T>, char*>) {
            return value ? std::any(std::string(value)) : std::any(std::nullptr_t());
        } else {
            return std::any(std::move(value));
        }
    }

    const std::any* Take(const char* operation) const {
        auto found = m_script.find(operation);
        if (found == m_script.end()) return nullptr;
        Script& script = found->second;
        if (!script.once.empty()) {
            script.current = std::move(script.once.front());
            script.once.pop_front();
            return &script.current;
        }
        return script.hasAlways ? &script.always : nullptr;
    }

    template <class N, class V>
    static bool ConvertNumber(const std::any& from, V* out) {
        if (const N* n = std::any_cast<N>(&from)) {
            *out = static_cast<V>(*n);
            return true;
        }
        return false;
    }

    template <class V>
    static bool Convert(const std::any& from, V* out) {
        if (const V* exact = std::any_cast<V>(&from)) {
            *out = *exact;
            return true;
        }
        if constexpr (std::is_same_v<V, const char*>) {
            if (const std::string* text = std::any_cast<std::string>(&from)) {
                *out = text->c_str();
                return true;
            }
        }
        if constexpr (std::is_pointer_v<V>) {
            if (std::any_cast<std::nullptr_t>(&from)) {
                *out = nullptr;
                return true;
            }
            using Mutable = std::add_pointer_t<std::remove_const_t<std::remove_pointer_t<V>>>;
            if constexpr (!std::is_same_v<Mutable, V>) return ConvertNumber<Mutable>(from, out);
        }
        if constexpr (std::is_arithmetic_v<V> || std::is_enum_v<V>) {
            return ConvertNumber<int>(from, out) || ConvertNumber<unsigned>(from, out) ||
                   ConvertNumber<long>(from, out) || ConvertNumber<unsigned long>(from, out) ||
                   ConvertNumber<long long>(from, out) || ConvertNumber<unsigned long long>(from, out) ||
                   ConvertNumber<short>(from, out) || ConvertNumber<unsigned short>(from, out) ||
                   ConvertNumber<signed char>(from, out) || ConvertNumber<unsigned char>(from, out) ||
                   ConvertNumber<char>(from, out) || ConvertNumber<bool>(from, out) ||
                   ConvertNumber<float>(from, out) || ConvertNumber<double>(from, out);
        }
        return false;
    }

    CallLog* m_pLog;
    std::string m_prefix;
    mutable std::mutex m_mutex;
    mutable std::map<std::string, Script, std::less<>> m_script;
};

}  // namespace support
