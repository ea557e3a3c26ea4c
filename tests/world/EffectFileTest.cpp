// The effect file and the index of effect names.
#include <gtest/gtest.h>

#include <string>

#include "Packages/World/EffectFile.h"

namespace world_test {
namespace {

using world::EffectDesc;
using world::EffectElementKind;

// Four of the five element lines survive: the star model runs from 900 to 1000, past the length of
// 800, and is dropped without failing the parse. The particles line stands before the length and
// speed lines, so settings need not come first.
TEST(EffectFile, EachElementIsRead) {
    EffectDesc desc;
    std::string error;
    ASSERT_TRUE(desc.Parse("VDFX 1\n"
                           "particles 12 0xFFFFC040 0.1 3 1 0 400\n"
                           "length 800\n"
                           "speed 20\n"
                           "billboard 0x80FFFFFF 1.5 0.5 100 900\n"
                           "decal 0xFFFF0000 0.8 90 0 800\n"
                           "model ring.mod ring.ani 2 200 600\n"
                           "model star.mod - 1 900 1000\n",
                           &error))
        << error;
    EXPECT_EQ(desc.dwLength, 800u);
    EXPECT_EQ(desc.fSpeed, 20.0f);
    ASSERT_EQ(desc.vecElements.size(), 4u);  // the last starts after the play
    EXPECT_EQ(desc.vecElements[0].kind, EffectElementKind::Particles);
    EXPECT_EQ(desc.vecElements[0].nCount, 12);
    EXPECT_EQ(desc.vecElements[0].dwColour, 0xFFFFC040u);
    EXPECT_EQ(desc.vecElements[1].kind, EffectElementKind::Billboard);
    EXPECT_EQ(desc.vecElements[1].dwTo, 800u);  // cut to the length
    EXPECT_EQ(desc.vecElements[2].fSpin, 90.0f);
    EXPECT_EQ(desc.vecElements[3].strModel, "ring.mod");
    EXPECT_EQ(desc.vecElements[3].strClip, "ring.ani");
}

// Sparks, squares and decals may name a picture below "Effect/"; without one they are the unit shape.
TEST(EffectFile, SparksSquaresAndDecalsMayNameAPicture) {
    EffectDesc desc;
    std::string error;
    ASSERT_TRUE(desc.Parse("VDFX 1\n"
                           "particles 4 0xFFFFFFFF 0.2 1 0 0 500 glow.tga\n"
                           "billboard 0x80FFFFFF 1.5 0.5 0 900 glow.tga\n"
                           "decal 0xFFFF0000 0.8 90 0 800 ring.tga\n"
                           "decal 0xFFFF0000 0.8 90 0 800\n",
                           &error))
        << error;
    ASSERT_EQ(desc.vecElements.size(), 4u);
    EXPECT_EQ(desc.vecElements[0].strPicture, "glow.tga");
    EXPECT_EQ(desc.vecElements[1].strPicture, "glow.tga");
    EXPECT_EQ(desc.vecElements[2].strPicture, "ring.tga");
    // The picture is the optional last field of its own line; the ring of the decal above does not
    // carry over.
    EXPECT_EQ(desc.vecElements[3].strPicture, "");
}

// A header and a comment line are enough for a valid effect, and a caller who wants no error text
// may pass null.
TEST(EffectFile, AnEmptyEffectLastsTheDefault) {
    EffectDesc desc;
    ASSERT_TRUE(desc.Parse("VDFX 1\n# nothing to see\n", nullptr));
    EXPECT_EQ(desc.dwLength, world::EFFECT_DEFAULT_LENGTH);
    EXPECT_EQ(desc.fSpeed, world::EFFECT_DEFAULT_SPEED);
    EXPECT_TRUE(desc.vecElements.empty());
}

TEST(EffectFile, DamagedEffectsAreRefused) {
    // Seventeen decals, each with the fields in their proper form, so it is their number that gets
    // this text refused.
    std::string many = "VDFX 1\n";
    for (int i = 0; i < 17; ++i) many += "decal 0xFFFFFFFF 1 0 0 100\n";
    // Apart from the empty text and the pile of decals, each entry spoils one thing: the header, a
    // range (length 0 or 60001, 0 or 65 particles), a play time that ends where it starts (100 to
    // 100), a colour without its 0x, a number that is negative or infinite, a file name with a
    // folder in it, or the words on the line.
    const std::string texts[] = {
        "",
        "VDFX 2\n",
        "VDMAP 1\n",
        "VDFX 1\nlength 0\n",
        "VDFX 1\nlength 60001\n",
        "VDFX 1\nspeed 0.1\n",
        "VDFX 1\nparticles 65 0xFFFFFFFF 0.1 1 0 0 100\n",
        "VDFX 1\nparticles 0 0xFFFFFFFF 0.1 1 0 0 100\n",
        "VDFX 1\nparticles 4 0xFFFFFFFF 0.1 1 0 100 100\n",
        "VDFX 1\nparticles 4 FFFFFFFF 0.1 1 0 0 100\n",
        "VDFX 1\nbillboard 0xFFFFFFFF -1 0 0 100\n",
        "VDFX 1\ndecal 0xFFFFFFFF 1 inf 0 100\n",
        "VDFX 1\nmodel ../x.mod - 1 0 100\n",
        "VDFX 1\nmodel a/b.mod - 1 0 100\n",
        "VDFX 1\nmodel a.mod\n",
        "VDFX 1\ndecal 0xFFFFFFFF 1 0 0 100 ../ring.tga\n",
        "VDFX 1\nbillboard 0xFFFFFFFF 1 0 0 100 a/glow.tga\n",
        "VDFX 1\nparticles 4 0xFFFFFFFF 0.1 1 0 0 100 glow.tga more\n",
        "VDFX 1\nsparkle 1\n",
        many,
    };
    for (const std::string& text : texts) {
        EffectDesc desc;
        std::string error;
        EXPECT_FALSE(desc.Parse(text, &error)) << text;
        // A refusal must also say why, even for the empty text.
        EXPECT_FALSE(error.empty()) << text;
    }
}

TEST(EffectFile, NamesBecomeFilesBelowTheEffectFolder) {
    EXPECT_EQ(world::EffectFileName("die.fxo"), "die.fxo");
    // The ending is recognised in either case and the name's own case is kept, so no second ending
    // is added.
    EXPECT_EQ(world::EffectFileName("DIE.FXO"), "DIE.FXO");
    EXPECT_EQ(world::EffectFileName("iceknight"), "iceknight.fxo");
    EXPECT_EQ(world::EffectFileName("\xb7\xb9\xba\xa7\xbe\xf7"), "\xb7\xb9\xba\xa7\xbe\xf7.fxo");
    // Separators, spaces and control bytes give an empty name, while the bytes above 0x7F just
    // before are accepted.
    for (const char* bad : {"", "../die.fxo", "a/b", "a\\b", "with space", "x\x01"}) EXPECT_EQ(world::EffectFileName(bad), "") << bad;
    // 60 letters and the four characters of ".fxo" make 64.
    EXPECT_EQ(world::EffectFileName(std::string(60, 'a')), "");  // too long with its ending
}

TEST(EffectFile, TheIndexMapsNamesToFilesAndSkipsBadLines) {
    world::EffectIndex index;
    // The first word is the file and the rest of the line the name, inner spaces included, with
    // outer blanks and the carriage return cut off. The digit 1 is written as \x31 because a plain
    // 1 after \xdd would be read as part of that escape.
    index.Parse("# file name\nhit1.fxo \xc5\xb8\xb0\xdd\x31\r\n  pet_ice.fxo iceknight\nclose.fxo Close class level up  \nbroken\n"
                "../y.fxo x\n\n");
    // Checked before the lookups, since indexing the map with a missing name would add it.
    EXPECT_EQ(index.mapFile.size(), 3u);
    EXPECT_EQ(index.mapFile["\xc5\xb8\xb0\xdd\x31"], "hit1.fxo");
    EXPECT_EQ(index.mapFile["iceknight"], "pet_ice.fxo");
    EXPECT_EQ(index.mapFile["Close class level up"], "close.fxo");
    // The line without a name and the one whose file leaves the folder; the comment and the blank
    // line do not count.
    EXPECT_EQ(index.nBadLines, 2);
}

}  // namespace
}  // namespace world_test
