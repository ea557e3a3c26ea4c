// animmaker: writes animation files from their description.
//   animmaker <description> <output folder>
// One block per file, named by its path below the output folder:
//   [Body/Animation/stand.ani]
//   frames <start> <end>          (default 0 0)
//   fps <frames per second>       (default 30)
//   space game                    the keys that follow are in the game's space (z up, the front +y)
//                                 and are written in glTF's, as a model's top node takes them
//   track <bone name>             then its keys:
//   key <frame> <x> <y> <z> <qx> <qy> <qz> <qw>
#include <cstdio>
#include "Description.h"
#include "GltfWriter.h"
#include "Packages/Graphics/AnimationFile.h"

namespace {

// One file in the making, kept as decoded animation data; it becomes bytes in main, after the
// whole description has passed.
struct Output {
    std::string path;
    AnimationData data{};
    bool gameSpace = false;
};

// The description works as a small state machine: a value line applies to the last output, and a
// key to that output's last track. Any failure prints its message through Fail and ends the build
// with false.
bool Build(const DataMaker::Description& d, std::vector<Output>* outputs) {
    for (const DataMaker::Line& line : d.Lines()) {
        if (line.IsBlock()) {
            // The block starts with the default frames and rate, and with gameSpace false, so
            // "space game" does not carry over from the block before.
            outputs->push_back(Output{line.BlockName(), AnimationData{"", 0, 0, 30, {}}});
            continue;
        }
        if (outputs->empty()) return d.Fail(line, "a value before the first \"[file]\"");
        // The reference stays valid for the rest of this pass, because outputs grows only in the
        // block branch above, which continues.
        AnimationData& a = outputs->back().data;
        const std::string& key = line.words[0];
        if (key == "frames") {
            // The start must be parsed first, since it is the lower bound of the end: "frames 10
            // 5" fails because 5 is below 10.
            if (!d.Words(line, 3) || !d.Integer(line, 1, 0, UINT32_MAX, &a.dwStartFrame) ||
                !d.Integer(line, 2, a.dwStartFrame, UINT32_MAX, &a.dwEndFrame))
                return false;
        } else if (key == "fps") {
            if (!d.Words(line, 2) ||
                !d.Integer(line, 1, 1, AnimationFile::MAX_FRAMES_PER_SECOND, &a.dwFramesPerSecond))
                return false;
        } else if (key == "space") {
            if (!d.Words(line, 2)) return false;
            if (line.words[1] != "game") return d.Fail(line, "the only space to name is \"game\"");
            // Keys are converted as they are read, so those above this line in the block stay as
            // written.
            outputs->back().gameSpace = true;
        } else if (key == "track") {
            if (!d.Words(line, 2)) return false;
            if (line.words[1].size() > AnimationFile::MAX_BONE_NAME) return d.Fail(line, "bone name too long");
            if (a.vecTracks.size() >= AnimationFile::MAX_TRACKS) return d.Fail(line, "too many tracks");
            a.vecTracks.push_back(AnimTrack{line.words[1], {}});
        } else if (key == "key") {
            if (a.vecTracks.empty()) return d.Fail(line, "a key before the first track");
            if (!d.Words(line, 9)) return false;
            AnimKey k{};
            if (!d.Integer(line, 1, 0, UINT32_MAX, &k.dwFrame) || !d.Float(line, 2, &k.vPosition.x) ||
                !d.Float(line, 3, &k.vPosition.y) || !d.Float(line, 4, &k.vPosition.z) ||
                !d.Float(line, 5, &k.qRotation.x) || !d.Float(line, 6, &k.qRotation.y) ||
                !d.Float(line, 7, &k.qRotation.z) || !d.Float(line, 8, &k.qRotation.w))
                return false;
            if (outputs->back().gameSpace) {
                const gltf::Vec3 p = gltf::FromGame(gltf::Vec3{k.vPosition.x, k.vPosition.y, k.vPosition.z});
                const gltf::Quat q = gltf::FromGame(gltf::Quat{k.qRotation.x, k.qRotation.y, k.qRotation.z, k.qRotation.w});
                k.vPosition = Vector3(p.x, p.y, p.z);
                k.qRotation = Quaternion(q.x, q.y, q.z, q.w);
            }
            auto& keys = a.vecTracks.back().vecKeys;
            // Frames must rise strictly within a track: after 0 and 10, a second 10 is refused.
            // The empty test comes first because back() needs an element.
            if (!keys.empty() && k.dwFrame <= keys.back().dwFrame) return d.Fail(line, "key frames must ascend");
            if (keys.size() >= AnimationFile::MAX_KEYS) return d.Fail(line, "too many keys");
            keys.push_back(k);
        } else {
            return d.Fail(line, "unknown word \"" + key + "\"");
        }
    }
    // A track may get keys until the next track or block, so this check waits for the last line.
    // An output without tracks passes.
    for (const Output& o : *outputs)
        for (const AnimTrack& t : o.data.vecTracks)
            if (t.vecKeys.empty()) return d.Fail(0, o.path + ": track " + t.strBone + " has no key");
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: animmaker <description> <output folder>\n");
        return 2;
    }
    DataMaker::Description d("animmaker");
    std::vector<Output> outputs;
    // Nothing is written until the whole description has been read and built, so a mistake in it
    // leaves the output folder untouched.
    if (!d.Read(argv[1]) || !Build(d, &outputs)) return 1;
    // A failed write stops the run, and files written before it stay.
    for (const Output& o : outputs)
        if (!DataMaker::WriteFile(std::string(argv[2]) + "/" + o.path, AnimationFile::Encode(o.data))) return 1;
    return 0;
}
