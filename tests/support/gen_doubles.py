#!/usr/bin/env python3
"""Writes test doubles of the interfaces declared in headers: every class with pure virtual operations
gets one of two kinds of double, so that a new operation never breaks a test.

  stubs      class StubX : public X       every operation does nothing and returns a zero value
  recorders  class RecordingX : public X, public support::Recorder
             every operation appends "Operation(arg,arg,...)" to a support::CallLog (which leaves the
             queries, Find*, Get*, Is*, out unless a test opts them in) and returns the value scripted
             with Returns or ReturnsOnce, else a zero value (tests/support/CallLog.h)

Only the pure virtual operations are overridden; one with a body of its own keeps it.

usage: gen_doubles.py stubs|recorders SOURCE_ROOT OUTPUT HEADER...
       (each HEADER below the source root, e.g. Common/Interface/Input.h)
"""
import re
import sys

# Words that end a type rather than name a parameter ("unsigned int", "const char").
TYPE_WORDS = {"const", "volatile", "signed", "unsigned", "short", "long", "int", "char", "bool", "float",
              "double", "void", "wchar_t", "auto"}


def without_comments(text):
    text = re.sub(r"/\*.*?\*/", " ", text, flags=re.S)
    return re.sub(r"//[^\n]*", "", text)


def matching_brace(text, start):
    """The index just past the brace that closes the one at start."""
    depth, i = 0, start
    while i < len(text):
        depth += {"{": 1, "}": -1}.get(text[i], 0)
        i += 1
        if depth == 0:
            break
    return i


def without_bodies(body):
    """Inline bodies of operations become plain statement ends, so a statement never starts inside one."""
    out, i = [], 0
    while i < len(body):
        if body[i] == "{":
            i = matching_brace(body, i)
            out.append(";")
        else:
            out.append(body[i])
            i += 1
    return "".join(out)


def classes(text):
    """(name, body) of every class definition, nested braces included."""
    text = without_comments(text)
    for match in re.finditer(r"\bclass\s+(\w+)\s*(?::[^{;]*)?\{", text):
        end = matching_brace(text, match.end() - 1)
        yield match.group(1), text[match.end():end - 1]


DECL = re.compile(r"virtual\s+(.+?)\b(\w+)\s*\((.*)\)\s*(const)?\s*=\s*0\s*$", re.S)


def operations(body):
    for statement in without_bodies(body).split(";"):
        statement = " ".join(statement.split())
        statement = re.sub(r"^((public|protected|private)\s*:\s*)+", "", statement)
        match = DECL.match(statement)
        if match:
            yield match.group(1).strip(), match.group(2), match.group(3).strip(), bool(match.group(4))


def split_top(text, separator):
    """Splits at the separators outside brackets."""
    parts, depth, current = [], 0, ""
    for c in text:
        if c in "<([{":
            depth += 1
        elif c in ">)]}":
            depth -= 1
        if c == separator and depth == 0:
            parts.append(current)
            current = ""
        else:
            current += c
    parts.append(current)
    return parts


def parameter(declaration, index):
    """The declaration with its name replaced by aN (given one when it has none), and that name."""
    pieces = split_top(declaration, "=")
    core, default = pieces[0].strip(), ("=".join(pieces[1:]).strip() if len(pieces) > 1 else "")
    arrays = re.search(r"(\s*\[[^\]]*\])*$", core).group(0)
    core = core[:len(core) - len(arrays)].strip()
    tokens = re.findall(r"\w+|::|[*&<>,]", core)
    named = (len(tokens) >= 2 and re.match(r"^[A-Za-z_]\w*$", tokens[-1]) and tokens[-1] not in TYPE_WORDS
             and (re.match(r"^\w+$", tokens[-2]) or tokens[-2] in ("*", "&", ">")))
    if named:
        core = core[:core.rfind(tokens[-1])].rstrip()
    name = "a%d" % index
    text = "%s %s%s" % (core, name, arrays.strip())
    if default:
        text += " = " + default
    return text, name


def parameters(params):
    if params in ("", "void"):
        return [], []
    pairs = [parameter(p.strip(), i) for i, p in enumerate(split_top(params, ","))]
    return [p for p, _ in pairs], [n for _, n in pairs]


def interfaces(source_root, headers):
    for header in headers:
        with open(source_root + "/" + header) as f:
            text = f.read()
        for name, body in classes(text):
            ops = list(operations(body))
            if ops:
                yield name, ops


STUB_PRELUDE = [
    "template <class T>",
    "T VdStubValue() {",
    "    if constexpr (std::is_reference_v<T>) {",
    "        static std::remove_cvref_t<T> value{};",
    "        return value;",
    "    } else {",
    "        return T{};",
    "    }",
    "}",
    "",
]


def complete(double):
    """An operation the parser missed fails the build where the double is first compiled."""
    return 'static_assert(!std::is_abstract_v<%s>, "%s misses an operation");' % (double, double)


def stub_class(name, ops):
    lines = ["class Stub%s : public %s {" % (name, name), "public:"]
    for result, op, params, const in ops:
        decls, _ = parameters(params)
        call = "{}" if result == "void" else "{ return VdStubValue<%s>(); }" % result
        lines.append("    %s %s(%s)%s override %s" % (result, op, ", ".join(decls), " const" if const else "", call))
    return lines + ["};", complete("Stub" + name), ""]


def recorder_class(name, ops):
    lines = [
        "class Recording%s : public %s, public support::Recorder {" % (name, name),
        "public:",
        "    explicit Recording%s(support::CallLog& log = support::Calls(), std::string prefix = \"\")" % name,
        "        : support::Recorder(log, std::move(prefix)) {}",
    ]
    for result, op, params, const in ops:
        decls, names = parameters(params)
        record = "RecordCall(%s)" % ", ".join(['"%s"' % op] + names)
        if result == "void":
            body = "{ %s; }" % record
        else:
            body = "{\n        %s;\n        return ScriptedResult<%s>(\"%s\");\n    }" % (record, result, op)
        lines.append("    %s %s(%s)%s override %s" % (result, op, ", ".join(decls), " const" if const else "", body))
    return lines + ["};", complete("Recording" + name), ""]


def main():
    if len(sys.argv) < 4 or sys.argv[1] not in ("stubs", "recorders"):
        sys.exit(__doc__)
    kind, source_root, output, headers = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
    if kind == "stubs":
        lines = ["// Generated by tests/support/gen_doubles.py: do-nothing overrides of the interfaces.",
                 "#pragma once", "#include <type_traits>"]
    else:
        lines = ["// Generated by tests/support/gen_doubles.py: overrides of the interfaces that record every call.",
                 "#pragma once", "#include <string>", "#include <type_traits>", "#include <utility>", '#include "support/CallLog.h"']
    lines += ['#include "%s"' % header for header in headers]
    lines.append("")
    if kind == "stubs":
        lines += STUB_PRELUDE
    found = 0
    for name, ops in interfaces(source_root, headers):
        lines += stub_class(name, ops) if kind == "stubs" else recorder_class(name, ops)
        found += 1
    if not found:
        sys.exit("gen_doubles.py: no interface in " + " ".join(headers))
    with open(output, "w") as f:
        f.write("\n".join(lines))


if __name__ == "__main__":
    main()
