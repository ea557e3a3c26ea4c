#!/usr/bin/env python3
"""Fails when a layer includes a header of a layer it must not see.

Layers, from the bottom: Platform, Common, Packages, the client (GameClient) and the launcher. Platform
includes nothing above it, Common only Platform, a package only Common and Platform, the launcher only
Platform. A quoted include is resolved as the compiler would: the including file's folder first, then
the source root and the client's source folder.
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
SOURCE_ENDINGS = ('.h', '.hpp', '.cpp', '.cc', '.c', '.in')

# What each layer may include besides itself.
ALLOWED = {
    'Platform': set(),
    'Common': {'Platform'},
    'Packages': {'Common', 'Platform'},
    'GameClient': {'Common', 'Platform'},
    'launcher': {'Platform'},
}


def layer_of(root, path):
    rel = os.path.relpath(path, root).replace(os.sep, '/')
    top = rel.split('/', 1)[0]
    return top if top in ALLOWED else None


def resolve(root, including, name):
    for base in (os.path.dirname(including), root, os.path.join(root, 'GameClient', 'Src')):
        candidate = os.path.normpath(os.path.join(base, name))
        if os.path.isfile(candidate):
            return candidate
    return None  # a generated header (Settings.h) or a system one


def check(root):
    faults = []
    for layer in ALLOWED:
        for folder, _, files in os.walk(os.path.join(root, layer)):
            for f in sorted(files):
                if not f.endswith(SOURCE_ENDINGS):
                    continue
                path = os.path.join(folder, f)
                with open(path, encoding='latin-1') as src:
                    text = src.read()
                for lineno, name in ((text.count('\n', 0, m.start()) + 1, m.group(1)) for m in INCLUDE.finditer(text)):
                    target = resolve(root, path, name)
                    if not target:
                        continue
                    seen = layer_of(root, target)
                    if seen is None:
                        seen = os.path.relpath(target, root).split(os.sep, 1)[0]
                    if seen != layer and seen not in ALLOWED[layer]:
                        rel = os.path.relpath(path, root)
                        faults.append(f'{rel}:{lineno}: {layer} includes "{name}" of {seen}')
    return faults


def main(argv):
    root = os.path.abspath(argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(__file__), '..', '..'))
    faults = check(root)
    for fault in faults:
        print(fault)
    print(f'layering: {len(faults)} fault(s)')
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
