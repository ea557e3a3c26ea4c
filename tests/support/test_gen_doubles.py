#!/usr/bin/env python3
"""The doubles generator on small headers: every declaration form it meets in the interface headers."""
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, HERE)
import gen_doubles  # noqa: E402

HEADER = """
#pragma once
class Forward;
struct Plain { int x = 0; };
class NoOperations : public IComponent {
public:
    void Helper() {}
};
// class Commented : public IComponent { virtual void Hidden() = 0; };
class Sample : public IComponent {
public:
    ~Sample() override = default;
    virtual void Start() { Go(1); }  // a body of its own: kept
    virtual void Go(int speed) = 0;
    virtual BOOL Poll(char name[GUI_EVENT_NAME_SIZE], int* code,
                      DWORD* p1) = 0;
    virtual void Parts(char names[6][64]) = 0;
    virtual void Area(const DWORD info[3]) = 0;
    virtual int Unnamed(DWORD, const char*, unsigned int) = 0;
    virtual const Matrix4& View() const = 0;
    virtual std::map<int, int> Table(const std::map<int, int>& in) = 0;
    virtual void Later(int delay = 10) = 0;  /* a default stays */
    virtual void View(std::string_view name, const Platform::LocalTime& time) = 0;

protected:
    virtual void Hook(void) = 0;
};
"""


class Generator(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp()
        with open(os.path.join(self.root, "Sample.h"), "w") as f:
            f.write(HEADER)

    def generate(self, kind):
        out = os.path.join(self.root, kind + ".h")
        subprocess.run([sys.executable, os.path.join(HERE, "gen_doubles.py"), kind, self.root, out, "Sample.h"],
                       check=True)
        with open(out) as f:
            return f.read()

    def test_only_classes_with_pure_operations(self):
        names = [name for name, _ in gen_doubles.interfaces(self.root, ["Sample.h"])]
        self.assertEqual(names, ["Sample"])

    def test_every_pure_operation_and_no_other(self):
        ops = [op for _, ops in gen_doubles.interfaces(self.root, ["Sample.h"]) for _, op, _, _ in ops]
        self.assertEqual(ops, ["Go", "Poll", "Parts", "Area", "Unnamed", "View", "Table", "Later", "View", "Hook"])

    def test_parameters_are_renamed_whatever_their_form(self):
        cases = [
            ("int speed", "int a0"),
            ("char name[GUI_EVENT_NAME_SIZE]", "char a0[GUI_EVENT_NAME_SIZE]"),
            ("char names[6][64]", "char a0[6][64]"),
            ("const DWORD info[3]", "const DWORD a0[3]"),
            ("DWORD", "DWORD a0"),
            ("const char*", "const char* a0"),
            ("unsigned int", "unsigned int a0"),
            ("const std::map<int, int>& in", "const std::map<int, int>& a0"),
            ("int delay = 10", "int a0 = 10"),
            ("std::string_view", "std::string_view a0"),
            ("const Platform::LocalTime& time", "const Platform::LocalTime& a0"),
            ("Vector3** points", "Vector3** a0"),
        ]
        for declaration, expected in cases:
            self.assertEqual(gen_doubles.parameter(declaration, 0), (expected, "a0"), declaration)
        self.assertEqual(gen_doubles.parameters("void"), ([], []))
        self.assertEqual(gen_doubles.parameters("std::map<int, int> m, int n")[1], ["a0", "a1"])

    def test_stubs(self):
        text = self.generate("stubs")
        self.assertIn("class StubSample : public Sample {", text)
        self.assertIn("    void Go(int a0) override {}", text)
        self.assertIn("    const Matrix4& View() const override { return VdStubValue<const Matrix4&>(); }", text)
        self.assertIn('static_assert(!std::is_abstract_v<StubSample>, "StubSample misses an operation");', text)
        self.assertNotIn("Start", text)
        self.assertNotIn("Hidden", text)

    def test_recorders(self):
        text = self.generate("recorders")
        self.assertIn('#include "support/CallLog.h"', text)
        self.assertIn("class RecordingSample : public Sample, public support::Recorder {", text)
        self.assertIn('    void Go(int a0) override { RecordCall("Go", a0); }', text)
        self.assertIn('    int Unnamed(DWORD a0, const char* a1, unsigned int a2) override {\n'
                      '        RecordCall("Unnamed", a0, a1, a2);\n'
                      '        return ScriptedResult<int>("Unnamed");\n    }', text)
        self.assertIn('    void Hook() override { RecordCall("Hook"); }', text)
        self.assertIn('    void Later(int a0 = 10) override { RecordCall("Later", a0); }', text)

    def test_a_header_without_interfaces_is_an_error(self):
        with open(os.path.join(self.root, "Empty.h"), "w") as f:
            f.write("struct Plain { int x; };\n")
        result = subprocess.run([sys.executable, os.path.join(HERE, "gen_doubles.py"), "stubs", self.root,
                                 os.path.join(self.root, "out.h"), "Empty.h"], capture_output=True, text=True)
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("no interface in Empty.h", result.stderr)


if __name__ == "__main__":
    unittest.main()
