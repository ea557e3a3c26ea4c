// The monster table "Monster/MobInfo.dat": per monster type its name, its model and the attack effect it
// plays on its target. A text file: the 12 characters "TavikMonster", then records of five blank-separated
// words "type name model effect time" up to the end of the file ("NULL" as the effect: none).
#pragma once
#include <cstdio>
#include <map>

#include "Platform/WinTypes.h"

constexpr char MOB_INFO_FILE[] = "Monster/MobInfo.dat";
constexpr char MOB_INFO_MAGIC[] = "TavikMonster";
constexpr size_t MOB_INFO_MAGIC_SIZE = sizeof MOB_INFO_MAGIC - 1;
constexpr size_t MOB_INFO_FIELD_SIZE = 32;  // each text field with its terminator
constexpr char MOB_INFO_NO_EFFECT[] = "NULL";

struct MobInfo {
    char szModel[MOB_INFO_FIELD_SIZE] = {};   // the stem of "Monster/<stem>.mod"
    char szName[MOB_INFO_FIELD_SIZE] = {};
    char szEffect[MOB_INFO_FIELD_SIZE] = {};  // empty: no attack effect
    DWORD dwEffectTime = 0;                   // ms into the attack motion
};

using MobInfoTable = std::map<WORD, MobInfo>;

// What reading a file met.
enum MobInfoResult { MOB_INFO_READ, MOB_INFO_NO_FILE, MOB_INFO_BAD_HEADER };

// Reads the records of an open file, after its header, into the table: a type already held keeps its first
// record; a word longer than its field is cut to 31 bytes (logged); the two numbers are read as "%d" reads
// them (the leading number of the text: "5ms" gives 5 and leaves "ms" for the next word); the reading stops
// at the first record whose five fields cannot all be read, and that record and the rest are left out
// (logged with the record's place). Returns the records entered.
int ReadMobInfoRecords(FILE* file, MobInfoTable& table);
// Opens the file ("rb"), checks the header and reads the records; the file is closed again.
MobInfoResult ReadMobInfoFile(const char* path, MobInfoTable& table);
