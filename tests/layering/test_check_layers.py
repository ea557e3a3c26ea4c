#!/usr/bin/env python3
"""The layering check finds each forbidden include in a small tree, and passes a clean one."""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_layers  # noqa: E402


def make_tree(root, files):
    for rel, text in files.items():
        path = os.path.join(root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, 'w') as f:
            f.write(text)


CLEAN = {
    'Platform/Window.h': '#pragma once\n',
    'Platform/Window.cpp': '#include "Window.h"\n#include <SDL.h>\n',
    'Common/Component.h': '#include "Platform/Window.h"\n',
    'Common/Interface/World.h': '#include "Common/Component.h"\n',
    'Packages/World/World.cpp': '#include "Common/Interface/World.h"\n#include "WorldMap.h"\n#include "Settings.h"\n',
    'Packages/World/WorldMap.h': '#pragma once\n',
    'GameClient/Src/net/Packet.h': '#include "Platform/Window.h"\n',
    'GameClient/Src/game/Game.cpp': '#include "net/Packet.h"\n#include "Common/Interface/World.h"\n',
    'launcher/Main.cpp': '#include "launcher/View.h"\n#include "Platform/Window.h"\n',
    'launcher/View.h': '#pragma once\n',
}

CASES = [
    ('a package includes client code', 'Packages/World/Bad.cpp', '#include "net/Packet.h"\n', 'Packages includes "net/Packet.h" of GameClient'),
    ('a package includes client code by path', 'Packages/World/Bad.cpp', '#include "GameClient/Src/net/Packet.h"\n', 'of GameClient'),
    ('Common includes a package', 'Common/Bad.cpp', '#include "Packages/World/WorldMap.h"\n', 'Common includes "Packages/World/WorldMap.h" of Packages'),
    ('Common includes the client', 'Common/Bad.cpp', '#include "game/Game.cpp"\n', 'Common includes "game/Game.cpp" of GameClient'),
    ('Platform includes Common', 'Platform/Bad.cpp', '#include "Common/Component.h"\n', 'Platform includes "Common/Component.h" of Common'),
    ('the launcher includes Common', 'launcher/Bad.cpp', '#include "Common/Component.h"\n', 'launcher includes "Common/Component.h" of Common'),
    ('the launcher includes the client', 'launcher/Bad.cpp', '#include "net/Packet.h"\n', 'launcher includes "net/Packet.h" of GameClient'),
    ('the client includes a package', 'GameClient/Src/game/Bad.cpp', '#include "Packages/World/WorldMap.h"\n', 'GameClient includes "Packages/World/WorldMap.h" of Packages'),
]


class LayeringTest(unittest.TestCase):
    def test_a_clean_tree_passes(self):
        with tempfile.TemporaryDirectory() as root:
            make_tree(root, CLEAN)
            self.assertEqual(check_layers.check(root), [])

    def test_each_forbidden_include_is_found(self):
        for what, rel, text, expected in CASES:
            with self.subTest(what), tempfile.TemporaryDirectory() as root:
                make_tree(root, dict(CLEAN, **{rel: text}))
                faults = check_layers.check(root)
                self.assertEqual(len(faults), 1, faults)
                self.assertIn(rel + ':1:', faults[0])
                self.assertIn(expected, faults[0])


if __name__ == '__main__':
    unittest.main()
