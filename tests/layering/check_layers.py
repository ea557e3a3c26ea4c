#!/usr/bin/env python3
"""Fails when a layer includes a header of a layer it must not see, or when files include each other in a loop.

Layers, from the bottom: Platform, Common, the packages, the client (GameClient) and the launcher. Platform
includes nothing above it, Common only Platform, a package only its own folder, Common, Platform and the
static libraries below Packages/ it is one of the users of, the launcher only Platform. Inside the client
each folder of Src/ sees only the folders below it, and no two classes (a header with its source) include
each other; elsewhere no two headers do. A quoted include is resolved as the compiler would: the including
file's folder first, then the source root and the client's source folder. The build's include roots refuse
the rest already; an include spelled from the including file's folder ("../creatures/X.h") is found here.
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
SOURCE_ENDINGS = ('.h', '.hpp', '.cpp', '.cc', '.c', '.in')
HEADER_ENDINGS = ('.h', '.hpp')

# What each layer below the packages and beside them may include besides itself.
ALLOWED = {
    'Platform': set(),
    'Common': {'Platform'},
    'launcher': {'Platform'},
}
PACKAGE_ALLOWED = {'Common', 'Platform'}

# Static libraries below Packages/ that are no package, and the packages that link them.
LIBRARIES = {
    'Packages/GltfCheck': {'Packages/Graphics', 'Packages/Graphics3D'},
}

# The client's folders below Src/, each with the folders it stands on; net and data stand side by side.
CLIENT = 'GameClient/Src'
CLIENT_ORDER = {
    'base': set(),
    'net': {'base'},
    'data': {'base'},
    'creatures': {'base', 'net', 'data'},
    'scenes': {'base', 'net', 'data', 'creatures'},
    'game': {'base', 'net', 'data', 'creatures', 'scenes'},
    'frame': {'base', 'net', 'data', 'creatures', 'scenes', 'game'},
}
CLIENT_ALLOWED = {'Common', 'Platform'}

TOPS = ('Platform', 'Common', 'Packages', 'GameClient', 'launcher')


def relative(root, path):
    return os.path.relpath(path, root).replace(os.sep, '/')


def layer_of(rel):
    """The layer a file below the root belongs to: a top folder, a package's folder or a client folder."""
    parts = rel.split('/')
    if parts[0] == 'Packages' and len(parts) > 2:
        return '/'.join(parts[:2])
    if rel.startswith(CLIENT + '/') and len(parts) > 3:
        return '/'.join(parts[:3])
    return parts[0]


def allowed(layer):
    """The layers this one may include besides itself, or None for a client folder in no place of the order."""
    if layer in ALLOWED:
        return ALLOWED[layer]
    if layer in LIBRARIES:
        return PACKAGE_ALLOWED
    if layer.startswith('Packages/'):
        return PACKAGE_ALLOWED | {lib for lib, users in LIBRARIES.items() if layer in users}
    if layer.startswith(CLIENT + '/'):
        below = CLIENT_ORDER.get(layer[len(CLIENT) + 1:])
        return None if below is None else CLIENT_ALLOWED | {f'{CLIENT}/{folder}' for folder in below}
    return set()


def resolve(root, including, name):
    for base in (os.path.dirname(including), root, os.path.join(root, *CLIENT.split('/'))):
        candidate = os.path.normpath(os.path.join(base, name))
        if os.path.isfile(candidate):
            return candidate
    return None  # a generated header (Settings.h) or a system one


def sources(root):
    for top in TOPS:
        for folder, dirs, files in os.walk(os.path.join(root, top)):
            dirs.sort()
            for f in sorted(files):
                if f.endswith(SOURCE_ENDINGS):
                    yield os.path.join(folder, f)


def includes(root, path):
    """(line, name, resolved path) of each quoted include that names a file of the tree."""
    with open(path, encoding='latin-1') as src:
        text = src.read()
    for m in INCLUDE.finditer(text):
        target = resolve(root, path, m.group(1))
        if target:
            yield text.count('\n', 0, m.start()) + 1, m.group(1), target


def loops(graph):
    """Each loop of nodes including each other, as a list of its nodes from its least one; a tangle of
    several loops gives at least one of them."""
    found, seen, finished = [], set(), set()

    def visit(node, path):
        for nxt in sorted(graph.get(node, {})):
            if nxt in path:
                loop = path[path.index(nxt):]
                start = loop.index(min(loop))
                key = tuple(loop[start:] + loop[:start])
                if key not in seen:
                    seen.add(key)
                    found.append(list(key))
            elif nxt not in finished:
                visit(nxt, path + [nxt])
        finished.add(node)

    for node in sorted(graph):
        if node not in finished:
            visit(node, [node])
    return found


def loop_faults(kind, graph):
    faults = []
    for loop in loops(graph):
        steps = (graph[a][b] for a, b in zip(loop, loop[1:] + loop[:1]))
        faults.append(f'{kind} include each other in a loop: ' +
                      ', then '.join(f'{where} includes "{name}"' for where, name in steps))
    return faults


def unit(rel):
    return os.path.splitext(rel)[0]


def check(root):
    faults = []
    headers, classes = {}, {}
    for path in sources(root):
        rel = relative(root, path)
        layer = layer_of(rel)
        seeing = allowed(layer)
        for lineno, name, target in includes(root, path):
            target_rel = relative(root, target)
            seen = layer_of(target_rel)
            if seeing is None:
                faults.append(f'{rel}:{lineno}: {layer} includes "{name}" but has no place in the client\'s order of folders')
            elif seen != layer and seen not in seeing:
                faults.append(f'{rel}:{lineno}: {layer} includes "{name}" of {seen}')
            step = (f'{rel}:{lineno}', name)
            if layer.startswith(CLIENT + '/'):
                # In the client a class's header and source stand together: no two classes include each other.
                if seen.startswith(CLIENT + '/') and unit(rel) != unit(target_rel):
                    classes.setdefault(unit(rel), {}).setdefault(unit(target_rel), step)
            elif rel.endswith(HEADER_ENDINGS) and target_rel.endswith(HEADER_ENDINGS):
                headers.setdefault(rel, {}).setdefault(target_rel, step)
    return faults + loop_faults('headers', headers) + loop_faults('classes', classes)


def main(argv):
    root = os.path.abspath(argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(__file__), '..', '..'))
    faults = check(root)
    for fault in faults:
        print(fault)
    print(f'layering: {len(faults)} fault(s)')
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
