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
    'Packages/World/WorldZone.h': '#include "WorldMap.h"\n',
    'Packages/Graphics/GltfClip.h': '#pragma once\n',
    'Packages/Graphics/GltfClip.cpp': '#include "Packages/Graphics/GltfClip.h"\n#include "Packages/GltfCheck/GltfCheck.h"\n',
    'Packages/Graphics3D/ModelData.cpp': '#include "Packages/GltfCheck/GltfCheck.h"\n#include "Common/Component.h"\n',
    'Packages/GltfCheck/GltfCheck.h': '#pragma once\n',
    'Packages/GltfCheck/GltfCheck.cpp': '#include "Packages/GltfCheck/GltfCheck.h"\n#include "Common/Component.h"\n',
    'GameClient/Src/base/ErrLog.h': '#include "Platform/Window.h"\n',
    'GameClient/Src/net/Packet.h': '#include "Platform/Window.h"\n#include "base/ErrLog.h"\n',
    'GameClient/Src/data/Skill.h': '#include "base/ErrLog.h"\n',
    'GameClient/Src/creatures/Creature.h': '#include "data/Skill.h"\n#include "net/Packet.h"\n',
    'GameClient/Src/creatures/Creature.cpp': '#include "creatures/Creature.h"\n#include "SelectCreature.h"\n',
    'GameClient/Src/creatures/SelectCreature.h': '#pragma once\n',
    'GameClient/Src/creatures/SelectCreature.cpp': '#include "creatures/SelectCreature.h"\n',
    'GameClient/Src/scenes/Intro.h': '#include "creatures/Creature.h"\n',
    'GameClient/Src/game/Game.h': '#include "scenes/Intro.h"\n',
    'GameClient/Src/game/Game.cpp': '#include "net/Packet.h"\n#include "Common/Interface/World.h"\n',
    'GameClient/Src/frame/WinMain.cpp': '#include "game/Game.h"\n#include "base/ErrLog.h"\n',
    'launcher/Main.cpp': '#include "launcher/View.h"\n#include "Platform/Window.h"\n',
    'launcher/View.h': '#pragma once\n',
}

CASES = [
    ('a package includes client code', 'Packages/World/Bad.cpp', '#include "net/Packet.h"\n',
     'Packages/World includes "net/Packet.h" of GameClient/Src/net'),
    ('a package includes client code by path', 'Packages/World/Bad.cpp', '#include "GameClient/Src/net/Packet.h"\n',
     'of GameClient/Src/net'),
    ('a package includes another package', 'Packages/Graphics3D/Bad.cpp', '#include "Packages/Graphics/GltfClip.h"\n',
     'Packages/Graphics3D includes "Packages/Graphics/GltfClip.h" of Packages/Graphics'),
    ('a package includes a library it does not link', 'Packages/World/Bad.cpp',
     '#include "Packages/GltfCheck/GltfCheck.h"\n', 'Packages/World includes "Packages/GltfCheck/GltfCheck.h" of Packages/GltfCheck'),
    ('a library includes a package', 'Packages/GltfCheck/Bad.cpp', '#include "Packages/Graphics/GltfClip.h"\n',
     'Packages/GltfCheck includes "Packages/Graphics/GltfClip.h" of Packages/Graphics'),
    ('Common includes a package', 'Common/Bad.cpp', '#include "Packages/World/WorldMap.h"\n',
     'Common includes "Packages/World/WorldMap.h" of Packages/World'),
    ('Common includes the client', 'Common/Bad.cpp', '#include "game/Game.cpp"\n', 'Common includes "game/Game.cpp" of GameClient/Src/game'),
    ('Platform includes Common', 'Platform/Bad.cpp', '#include "Common/Component.h"\n', 'Platform includes "Common/Component.h" of Common'),
    ('the launcher includes Common', 'launcher/Bad.cpp', '#include "Common/Component.h"\n', 'launcher includes "Common/Component.h" of Common'),
    ('the launcher includes the client', 'launcher/Bad.cpp', '#include "net/Packet.h"\n', 'launcher includes "net/Packet.h" of GameClient/Src/net'),
    ('the client includes a package', 'GameClient/Src/game/Bad.cpp', '#include "Packages/World/WorldMap.h"\n',
     'GameClient/Src/game includes "Packages/World/WorldMap.h" of Packages/World'),
    ('the base includes the frame', 'GameClient/Src/base/Bad.cpp', '#include "frame/WinMain.cpp"\n',
     'GameClient/Src/base includes "frame/WinMain.cpp" of GameClient/Src/frame'),
    ('the base includes the network', 'GameClient/Src/base/Bad.cpp', '#include "net/Packet.h"\n', 'of GameClient/Src/net'),
    ('the network includes the data', 'GameClient/Src/net/Bad.cpp', '#include "data/Skill.h"\n', 'of GameClient/Src/data'),
    ('the data include the network', 'GameClient/Src/data/Bad.cpp', '#include "net/Packet.h"\n', 'of GameClient/Src/net'),
    ('a creature includes a scene', 'GameClient/Src/creatures/Bad.cpp', '#include "scenes/Intro.h"\n', 'of GameClient/Src/scenes'),
    ('a scene includes the game', 'GameClient/Src/scenes/Bad.cpp', '#include "game/Game.h"\n', 'of GameClient/Src/game'),
    ('the game includes the frame', 'GameClient/Src/game/Bad.cpp', '#include "frame/WinMain.cpp"\n', 'of GameClient/Src/frame'),
    ('a client folder in no place of the order', 'GameClient/Src/misc/Bad.cpp', '#include "base/ErrLog.h"\n',
     'GameClient/Src/misc includes "base/ErrLog.h" but has no place in the client\'s order of folders'),
    ('two headers include each other', 'Packages/World/WorldMap.h', '#include "WorldZone.h"\n',
     'headers include each other in a loop: Packages/World/WorldMap.h:1 includes "WorldZone.h", '
     'then Packages/World/WorldZone.h:1 includes "WorldMap.h"'),
    ('two client classes include each other', 'GameClient/Src/creatures/SelectCreature.cpp', '#include "creatures/Creature.h"\n',
     'classes include each other in a loop: GameClient/Src/creatures/Creature.cpp:2 includes "SelectCreature.h", '
     'then GameClient/Src/creatures/SelectCreature.cpp:1 includes "creatures/Creature.h"'),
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
                self.assertIn(rel + ':1', faults[0])
                self.assertIn(expected, faults[0])


if __name__ == '__main__':
    unittest.main()
