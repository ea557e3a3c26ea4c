#!/usr/bin/env python3
"""test.sh's closing line counts passed, failed and skipped apart, and the script fails on a tree that
ran no test, on a failed test and on a missing fuzz target; a fuzzer gets its seed folders beside its corpus,
its seed files as one list and its own options, runs in a folder of its own and leaves a crashing input
under the build tree. It runs on a copy, with a stand-in ctest or with the real one over a real test
program that skips (--probe names that program's ctest folder)."""
import os
import shutil
import stat
import subprocess
import sys
import tempfile
import unittest

PROBE = None

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'test.sh')

PASSING = '''100% tests passed, 0 tests failed out of 5

The following tests did not run:
\t  3 - A.B (Skipped)
'''
FAILING = '''60% tests passed, 2 tests failed out of 5
'''
EMPTY = '''No tests were found!!!
'''


def executable(path, text):
    with open(path, 'w') as f:
        f.write(text)
    os.chmod(path, os.stat(path).st_mode | stat.S_IEXEC)


class TestScriptTest(unittest.TestCase):
    def run_script(self, trees, fuzzers=None, listed=None, seeds=None, options=None, real_ctest=False,
                   extra_env=None, inspect=None):
        with tempfile.TemporaryDirectory() as root:
            shutil.copy(SCRIPT, root)
            bin_dir = os.path.join(root, 'bin')
            os.makedirs(bin_dir)
            for name, output in trees.items():
                if real_ctest:
                    os.symlink(output, os.path.join(root, name))
                    continue
                os.makedirs(os.path.join(root, name))
                with open(os.path.join(root, name, 'ctest.out'), 'w') as f:
                    f.write(output)
            # The stand-in prints the canned output of the tree it is pointed at.
            if not real_ctest:
                executable(os.path.join(bin_dir, 'ctest'),
                           '#!/bin/sh\nwhile [ "$1" != --test-dir ]; do shift; done\ncat "$2/ctest.out"\n')
            if fuzzers is not None:
                os.makedirs(os.path.join(root, 'fuzz', 'x'))
                open(os.path.join(root, 'fuzz', 'x', 'CMakeLists.txt'), 'w').close()
                if listed is not None:
                    os.makedirs(os.path.join(root, 'build-fuzz', 'fuzzers'))
                    with open(os.path.join(root, 'build-fuzz', 'fuzzers.list'), 'w') as f:
                        f.write(''.join(n + '\n' for n in listed))
                    # A fuzzer that finds something leaves its log and its input where it runs and where it is told.
                    for name, rc in fuzzers.items():
                        executable(os.path.join(root, 'build-fuzz', 'fuzzers', name),
                                   '#!/bin/sh\necho x >errlog.txt\n'
                                   'for a in "$@"; do case "$a" in -artifact_prefix=*) p=${a#-artifact_prefix=};; esac; done\n'
                                   f'[ {rc} = 0 ] || echo x >"${{p}}crash-1"\nexit {rc}\n')
            # Seeds name folders (ending in '/') and files below the copy; the fuzzer passes only when handed
            # them as expected.
            for name, (entries, expected) in (seeds or {}).items():
                for e in entries:
                    if e.endswith('/'):
                        os.makedirs(os.path.join(root, e), exist_ok=True)
                    else:
                        open(os.path.join(root, e), 'w').close()
                with open(os.path.join(root, 'build-fuzz', 'fuzzers', name + '.seeds'), 'w') as f:
                    f.write(''.join(os.path.join(root, e).rstrip('/') + '\n' for e in entries))
                if name in (options or {}):
                    with open(os.path.join(root, 'build-fuzz', 'fuzzers', name + '.options'), 'w') as f:
                        f.write(options[name] + '\n')
                args = ' '.join(a.format(root=root) for a in expected)
                # The run's own options and the working corpus are left out of the comparison.
                executable(os.path.join(root, 'build-fuzz', 'fuzzers', name),
                           '#!/bin/sh\nargs=""\nfor a in "$@"; do case "$a" in\n'
                           '  -max_total_time=*|-print_final_stats=*|-artifact_prefix=*|*/build-fuzz/corpus/*) ;;\n'
                           '  *) args="${args:+$args }$a";;\nesac; done\n'
                           f'[ "$args" = "{args}" ]\n')
            env = dict(os.environ, PATH=bin_dir + os.pathsep + os.environ['PATH'], VD_FUZZ_SECONDS='1')
            env.pop('VD_PROBE_SKIP', None)
            env.update(extra_env or {})
            done = subprocess.run(['bash', os.path.join(root, 'test.sh')], env=env, capture_output=True, text=True,
                                  timeout=120)
            lines = done.stdout.strip().splitlines()
            if inspect:
                inspect(root, done.stdout)
            return done.returncode, lines[-1] if lines else ''

    def test_cases(self):
        cases = [
            ('both trees pass, one skipped each', {'build': PASSING, 'build-asan': PASSING}, None, None,
             0, 'all: 8 passed, 0 failed, 2 skipped'),
            ('a failed test fails the run', {'build': PASSING, 'build-asan': FAILING}, None, None,
             1, 'all: 7 passed, 2 failed, 1 skipped'),
            ('a tree without tests fails the run', {'build': PASSING, 'build-asan': EMPTY}, None, None,
             1, 'all: 4 passed, 0 failed, 1 skipped'),
            ('clean fuzzers count as passed', {'build': PASSING, 'build-asan': PASSING}, {'a_fuzz': 0}, ['a_fuzz'],
             0, 'all: 9 passed, 0 failed, 2 skipped'),
            ('a fuzzer that finds something fails', {'build': PASSING, 'build-asan': PASSING}, {'a_fuzz': 1},
             ['a_fuzz'], 1, 'all: 8 passed, 1 failed, 2 skipped'),
            ('a listed fuzzer that is missing fails', {'build': PASSING, 'build-asan': PASSING}, {'a_fuzz': 0},
             ['a_fuzz', 'b_fuzz'], 1, 'all: 9 passed, 1 failed, 2 skipped'),
            ('no fuzz build at all fails', {'build': PASSING, 'build-asan': PASSING}, {}, None,
             1, 'all: 8 passed, 0 failed, 2 skipped'),
        ]
        seeded = {'a_fuzz': (['one/', 'two/', 'x.html', 'y.html'],
                             ['-seed_inputs={root}/x.html,{root}/y.html', '{root}/one', '{root}/two']),
                  'b_fuzz': (['one/'], ['{root}/one'])}
        cases.append(('seed folders and files reach the fuzzer', {'build': PASSING, 'build-asan': PASSING},
                      {}, ['a_fuzz', 'b_fuzz'], 0, 'all: 10 passed, 0 failed, 2 skipped',
                      seeded))
        for what, trees, fuzzers, listed, rc, line, *seeds in cases:
            with self.subTest(what):
                got_rc, got_line = self.run_script(trees, fuzzers, listed, *seeds)
                self.assertEqual(got_line, line)
                self.assertEqual(got_rc, rc)


    def test_a_fuzzer_writes_nothing_into_the_checkout(self):
        def inspect(root, out):
            self.assertFalse(os.path.exists(os.path.join(root, 'errlog.txt')))
            kept = os.path.join(root, 'build-fuzz', 'crashes', 'a_fuzz')
            self.assertTrue(os.path.isfile(os.path.join(kept, 'crash-1')))
            self.assertIn('failed: fuzz: a_fuzz (inputs kept in ' + kept + ')', out)
        rc, line = self.run_script({'build': PASSING, 'build-asan': PASSING}, {'a_fuzz': 1}, ['a_fuzz'],
                                   inspect=inspect)
        self.assertEqual((rc, line), (1, 'all: 8 passed, 1 failed, 2 skipped'))

    def test_a_fuzzer_gets_its_options(self):
        seeded = {'a_fuzz': (['one/'], ['-max_len=10240', '{root}/one'])}
        rc, line = self.run_script({'build': PASSING, 'build-asan': PASSING}, {}, ['a_fuzz'], seeded,
                                   options={'a_fuzz': '-max_len=10240'})
        self.assertEqual((rc, line), (0, 'all: 9 passed, 0 failed, 2 skipped'))

    def test_a_real_skip_is_counted_as_skipped(self):
        self.assertIsNotNone(PROBE, 'ctest names the probe with --probe')
        trees = {'build': PROBE, 'build-asan': PROBE}
        self.assertEqual(self.run_script(trees, real_ctest=True, extra_env={'VD_PROBE_SKIP': '1'}),
                         (0, 'all: 4 passed, 0 failed, 4 skipped'))
        self.assertEqual(self.run_script(trees, real_ctest=True), (0, 'all: 8 passed, 0 failed, 0 skipped'))


if __name__ == '__main__':
    if '--probe' in sys.argv:
        at = sys.argv.index('--probe')
        PROBE = sys.argv[at + 1]
        del sys.argv[at:at + 2]
    unittest.main()
