// The game server's in-game message types (the login and character messages are in Protocol.h), and
// the game scene's own requests. Each SC_ type has its CGame handler in the dispatch table.
#pragma once
#include "Platform/WinTypes.h"
#include "net/Protocol.h"

// Message types 0 to 265 have an entry in the game scene's dispatch table; higher types are dropped.
constexpr int NUM_PACKET_FUNC = 266;

// Requests of the game scene.
constexpr WORD CS_MAP_LOADED = 6;  // no fields: the answer to a world entry
constexpr WORD CS_MOVE = 11;              // D cell x, D cell y, B layer: the player's position report
constexpr WORD CS_ATTACK_MONSTER = 17;    // D monster id
constexpr WORD CS_WHISPER = 25;           // S target name, S text
constexpr WORD CS_PICKUP_ITEM = 47;       // D ground item id
constexpr WORD CS_MAGIC_HIT = 106;        // D target id, D target is a monster (0 or 1)
constexpr WORD CS_DOOR_USE = 119;         // D the door's value
constexpr WORD CS_MAGIC_ATTACK = 127;     // D target id, B target is a monster (0 or 1)
constexpr WORD CS_ATTACK_CHARACTER = 135; // D character id
constexpr WORD CS_SKILL_CAST = 151;       // W skill item id, D target id, B target is a monster (0 or 1)
constexpr WORD CS_FUNC_ENTITY_USE = 178;  // no fields
constexpr WORD CS_FISHING = 181;        // B action: FISHING_CAST or FISHING_PULL
constexpr WORD CS_FISHING_POINT = 182;  // D x, D y, D z of the cast point, cut toward zero

// Requests of the GUI's events. The numbered ones carry the GUI's two event parameters cut into fields;
// their meaning lies between the GUI and the server.
constexpr WORD CS_CHAT = 16;                       // S text
constexpr WORD CS_DEATH_OPTION = 24;               // B option
constexpr WORD CS_OP_45 = 45;                      // D, B, B, B
constexpr WORD CS_OP_46 = 46;                      // D, B
constexpr WORD CS_OP_50 = 50;                      // B
constexpr WORD CS_OP_51 = 51;                      // D, B, B, B; or the short form B
constexpr WORD CS_OP_52 = 52;                      // B
constexpr WORD CS_OP_56 = 56;                      // D, B
constexpr WORD CS_OP_57 = 57;                      // D, B, B, B
constexpr WORD CS_OP_63 = 63;                      // B, B
constexpr WORD CS_NPC_LIST_REQUEST = 66;           // W
constexpr WORD CS_OP_68 = 68;                      // W, D, B
constexpr WORD CS_OP_69 = 69;                      // W, D, D
constexpr WORD CS_OP_73 = 73;                      // D
constexpr WORD CS_DEAL_REQUEST = 74;               // D character id
constexpr WORD CS_DEAL_CANCEL = 77;                // no fields
constexpr WORD CS_DEAL_78 = 78;                    // D, B, B
constexpr WORD CS_DEAL_79 = 79;                    // D
constexpr WORD CS_DEAL_82 = 82;                    // D
constexpr WORD CS_DEAL_SUBMIT = 84;                // no fields
constexpr WORD CS_DEAL_SUBMIT_YES = 86;            // no fields
constexpr WORD CS_PARTY_CREATE = 87;               // no fields
constexpr WORD CS_PARTY_DESTROY = 89;              // no fields
constexpr WORD CS_PARTY_JOIN = 91;                 // D leader id
constexpr WORD CS_PARTY_LEAVE = 94;                // no fields
constexpr WORD CS_PARTY_BANISH = 96;               // D character id
constexpr WORD CS_OP_111 = 111;                    // D, B
constexpr WORD CS_OP_114 = 114;                    // D
constexpr WORD CS_ID_STATE_REQUEST = 117;          // W, W id
constexpr WORD CS_STORAGE_OPEN = 120;              // no fields
constexpr WORD CS_STORAGE_124 = 124;               // D
constexpr WORD CS_STORAGE_125 = 125;               // D
constexpr WORD CS_OP_132 = 132;                    // no fields
constexpr WORD CS_OP_133 = 133;                    // W 0
constexpr WORD CS_CHAT_TAB1 = 138;                 // S text
constexpr WORD CS_CHAT_TAB3 = 139;                 // S text
constexpr WORD CS_CHAT_TAB4 = 140;                 // S text
constexpr WORD CS_OP_145 = 145;                    // D, D
constexpr WORD CS_PARTY_INVITE = 147;              // D character id
constexpr WORD CS_GUILD_CREATE = 155;              // S guild name
constexpr WORD CS_GUILD_156 = 156;                 // no fields
constexpr WORD CS_FRIEND_ADD = 160;                // S name
constexpr WORD CS_FRIEND_REMOVE = 162;             // S name
constexpr WORD CS_FRIEND_CHAT = 164;               // S friend's name, S text
constexpr WORD CS_GUILD_165 = 165;                 // D creature id
constexpr WORD CS_GUILD_166 = 166;                 // D, W, B
constexpr WORD CS_GUILD_MEMBER = 167;              // S name
constexpr WORD CS_GUILD_168 = 168;                 // no fields
constexpr WORD CS_OP_176 = 176;                    // no fields
constexpr WORD CS_PET_183 = 183;                   // no fields
constexpr WORD CS_PET_RENAME = 184;                // S name
constexpr WORD CS_DEAL_ACCEPT = 187;               // no fields
constexpr WORD CS_GUILD_MEMBER_LIST_REQUEST = 195; // no fields
constexpr WORD CS_GUILD_197 = 197;                 // D creature id
constexpr WORD CS_GUILD_198 = 198;                 // D creature id
constexpr WORD CS_MYSHOP_OPEN = 199;               // no fields
constexpr WORD CS_MYSHOP_TITLE = 201;              // S title
constexpr WORD CS_MYSHOP_203 = 203;                // D, D
constexpr WORD CS_MYSHOP_205 = 205;                // D
constexpr WORD CS_MYSHOP_BEGIN = 207;              // no fields
constexpr WORD CS_MYSHOP_END = 209;                // no fields
constexpr WORD CS_PERSONALSHOP_OPEN = 211;         // D shop owner's id
constexpr WORD CS_PERSONALSHOP_213 = 213;          // D selected creature's id, D
constexpr WORD CS_CHAT_TAB5 = 217;                 // S text
constexpr WORD CS_STORAGE_224 = 224;               // D
constexpr WORD CS_STORAGE_225 = 225;               // D
constexpr WORD CS_PK_MODE = 226;                   // B mode
constexpr WORD CS_CASTLE_LIST_REQUEST = 228;       // no fields
constexpr WORD CS_WAR_GUILD_INFO_REQUEST = 230;    // D
constexpr WORD CS_TAX_REQUEST = 232;               // no fields
constexpr WORD CS_TAX_234 = 234;                   // D
constexpr WORD CS_OP_236 = 236;                    // D
constexpr WORD CS_OP_237 = 237;                    // D
constexpr WORD CS_OP_238 = 238;                    // D character id
constexpr WORD CS_OP_239 = 239;                    // D character id
constexpr WORD CS_CASH_SHOP_REQUEST = 240;         // no fields
constexpr WORD CS_OP_243 = 243;                    // D
constexpr WORD CS_OP_255 = 255;                    // D, D
constexpr WORD CS_INTEGRATION_CANCEL = 257;        // no fields
constexpr WORD CS_OP_258 = 258;                    // D
constexpr WORD CS_OP_259 = 259;                    // D
constexpr WORD CS_OP_263 = 263;                    // D

constexpr BYTE FISHING_CAST = 1;
constexpr BYTE FISHING_PULL = 2;

// Messages; SC_ALREADY_CONNECTED (58) is in Protocol.h.
constexpr WORD SC_ENTER_WORLD = 5;
constexpr WORD SC_CHARACTER_APPEAR = 7;
constexpr WORD SC_CHARACTER_DISAPPEAR = 8;
constexpr WORD SC_CHARACTER_MOVE = 11;
constexpr WORD SC_CHARACTER_CHECK = 12;
constexpr WORD SC_MONSTER_APPEAR = 13;
constexpr WORD SC_MONSTER_DISAPPEAR = 14;
constexpr WORD SC_MONSTER_MOVE = 15;
constexpr WORD SC_CHAT = 16;
constexpr WORD SC_MONSTER_HP = 19;
constexpr WORD SC_CHARACTER_HIT_MONSTER = 20;
constexpr WORD SC_MONSTER_HIT_CHARACTER = 21;
constexpr WORD SC_CHARACTER_DIE = 22;
constexpr WORD SC_MONSTER_DIE = 23;
constexpr WORD SC_WHISPER = 25;
constexpr WORD SC_WHISPER_RESULT = 26;
constexpr WORD SC_CLASS_LEVEL_UP = 27;
constexpr WORD SC_CLASS_EXP = 28;
constexpr WORD SC_LEVEL_UP_EFFECT = 29;
constexpr WORD SC_HP = 30;
constexpr WORD SC_MP = 31;
constexpr WORD SC_TARGET_HP = 32;
constexpr WORD SC_GROUND_ITEM_APPEAR = 41;
constexpr WORD SC_GROUND_ITEM_DISAPPEAR = 42;
constexpr WORD SC_ITEM_ADD = 43;
constexpr WORD SC_ITEM_REMOVE = 44;
constexpr WORD SC_EQUIP = 48;
constexpr WORD SC_UNEQUIP = 49;
constexpr WORD SC_CHARACTER_WEAPON = 53;
constexpr WORD SC_OBSOLETE_55 = 55;
constexpr WORD SC_MAX_HP_MP = 59;
constexpr WORD SC_INVENTORY_LIST = 60;
constexpr WORD SC_CHARACTER_EQUIP = 61;
constexpr WORD SC_OBSOLETE_62 = 62;
constexpr WORD SC_OP_64 = 64;
constexpr WORD SC_MY_INFO1 = 65;
constexpr WORD SC_NPC_LIST = 67;
constexpr WORD SC_IGNORED_70 = 70;
constexpr WORD SC_CHARACTER_ATTACK = 71;
constexpr WORD SC_DEAL_REQUEST = 75;
constexpr WORD SC_DEAL_FINISH = 76;
constexpr WORD SC_DEAL_ITEM = 80;
constexpr WORD SC_DEAL_81 = 81;
constexpr WORD SC_DEAL_83 = 83;
constexpr WORD SC_DEAL_SUBMIT = 85;
constexpr WORD SC_PARTY_CREATE = 88;
constexpr WORD SC_PARTY_DESTROY = 90;
constexpr WORD SC_PARTY_JOIN_RESULT = 92;
constexpr WORD SC_PARTY_MEMBER_JOIN = 93;
constexpr WORD SC_PARTY_MEMBER_LEAVE = 95;
constexpr WORD SC_PARTY_MEMBER_STATS = 97;
constexpr WORD SC_PARTY_MEMBER_STATS2 = 98;
constexpr WORD SC_TYPE_VALUE = 99;
constexpr WORD SC_TOTAL_LEVEL = 100;
constexpr WORD SC_ATTACK_RANGE = 101;
constexpr WORD SC_OP_102 = 102;
constexpr WORD SC_OP_103 = 103;
constexpr WORD SC_EQUIPMENT_LIST = 104;
constexpr WORD SC_OP_105 = 105;
constexpr WORD SC_SKILL_CAST = 107;
constexpr WORD SC_OP_108 = 108;
constexpr WORD SC_OP_109 = 109;
constexpr WORD SC_CLASS_EXP_SET = 110;
constexpr WORD SC_SKILL_ADD = 112;
constexpr WORD SC_SKILL_LIST = 113;
constexpr WORD SC_OP_115 = 115;
constexpr WORD SC_ID_STATE_LIST = 116;
constexpr WORD SC_IGNORED_118 = 118;
constexpr WORD SC_STORAGE_LIST = 121;
constexpr WORD SC_STORAGE_ITEM_ADD = 122;
constexpr WORD SC_STORAGE_ITEM_REMOVE = 123;
constexpr WORD SC_MOUNT = 126;
constexpr WORD SC_SKILL_CAST2 = 128;
constexpr WORD SC_NPC_LINK = 129;
constexpr WORD SC_MONSTER_BATTLE = 130;
constexpr WORD SC_GHOST = 131;
constexpr WORD SC_PARTY_BOARD = 134;
constexpr WORD SC_CHARACTER_HIT_CHARACTER = 136;
constexpr WORD SC_CHAT_TAB0 = 137;
constexpr WORD SC_CHAT_TAB1 = 138;
constexpr WORD SC_CHAT_TAB3 = 139;
constexpr WORD SC_CHAT_TAB4 = 140;
constexpr WORD SC_CHAT_TAB6 = 141;
constexpr WORD SC_WEATHER = 142;
constexpr WORD SC_POTION_EFFECT = 143;
constexpr WORD SC_CINFO_CHA = 144;
constexpr WORD SC_OP_146 = 146;
constexpr WORD SC_PARTY_INVITE = 147;
constexpr WORD SC_JOB = 149;
constexpr WORD SC_SYSTEM_MESSAGE = 150;
constexpr WORD SC_USE_ON_TARGET = 152;
constexpr WORD SC_CHARACTER_GHOST = 153;
constexpr WORD SC_ACTION_LOCK = 154;
constexpr WORD SC_GUILD_INFO = 157;
constexpr WORD SC_OP_158 = 158;
constexpr WORD SC_FRIEND_LIST = 159;
constexpr WORD SC_FRIEND_ADD = 161;
constexpr WORD SC_FRIEND_REMOVE = 163;
constexpr WORD SC_FRIEND_CHAT = 164;
constexpr WORD SC_OP_165 = 165;
constexpr WORD SC_PET_INFO = 169;
constexpr WORD SC_PET_SUMMON = 170;
constexpr WORD SC_PET_DISMISS = 171;
constexpr WORD SC_PET_POWER = 172;
constexpr WORD SC_IGNORED_173 = 173;
constexpr WORD SC_PET_TARGET = 174;
constexpr WORD SC_IGNORED_175 = 175;
constexpr WORD SC_IGNORED_179 = 179;
constexpr WORD SC_IGNORED_180 = 180;
constexpr WORD SC_IGNORED_182 = 182;
constexpr WORD SC_PET_RENAME = 185;
constexpr WORD SC_PET_EXP = 186;
constexpr WORD SC_DEAL_OPEN = 188;
constexpr WORD SC_NAME_FLAG_ON = 189;
constexpr WORD SC_NAME_FLAG_OFF = 190;
constexpr WORD SC_MONSTER_STATUS_EFFECT = 191;
constexpr WORD SC_CASH_EFFECT = 192;
constexpr WORD SC_CLICK_LOCK = 193;
constexpr WORD SC_GUILD_MEMBER_LIST = 196;
constexpr WORD SC_MYSHOP_WINDOW = 200;
constexpr WORD SC_MYSHOP_TITLE = 202;
constexpr WORD SC_MYSHOP_204 = 204;
constexpr WORD SC_MYSHOP_206 = 206;
constexpr WORD SC_MYSHOP_BEGIN = 208;
constexpr WORD SC_MYSHOP_END = 210;
constexpr WORD SC_PERSONALSHOP_LIST = 212;
constexpr WORD SC_PERSONALSHOP_STATE = 214;
constexpr WORD SC_PERSONALSHOP_215 = 215;
constexpr WORD SC_MYSHOP_PRICE = 216;
constexpr WORD SC_CHAT_TAB5 = 217;
constexpr WORD SC_MONSTER_APPEAR2 = 218;
constexpr WORD SC_WEIGHT = 219;
constexpr WORD SC_NAME_COLOR = 220;
constexpr WORD SC_ENTITY_SPEECH = 221;
constexpr WORD SC_IGNORED_222 = 222;
constexpr WORD SC_STORAGE_GOLD = 223;
constexpr WORD SC_PK_MODE = 227;
constexpr WORD SC_CASTLE_LIST = 229;
constexpr WORD SC_WAR_GUILD_INFO = 231;
constexpr WORD SC_TAX = 233;
constexpr WORD SC_TAX_235 = 235;
constexpr WORD SC_CASH_SHOP_LIST = 241;
constexpr WORD SC_CASH_242 = 242;
constexpr WORD SC_CHAT_244 = 244;
constexpr WORD SC_COLOR_GUILD = 245;
constexpr WORD SC_OP_246 = 246;
constexpr WORD SC_POINTS_MESSAGE = 250;
constexpr WORD SC_DISCONNECT_NOTICE = 251;
constexpr WORD SC_WELCOME = 252;
constexpr WORD SC_OP_256 = 256;
constexpr WORD SC_OP_260 = 260;
constexpr WORD SC_OP_261 = 261;
constexpr WORD SC_OP_262 = 262;
constexpr WORD SC_MY_INFO2 = 264;

// The messages of the game scene, in type order: each has its handler in the scene's dispatch table, and
// every other type below NUM_PACKET_FUNC reaches the handler of unknown types.
constexpr WORD GAME_MESSAGES[] = {
    SC_ENTER_WORLD, SC_CHARACTER_APPEAR, SC_CHARACTER_DISAPPEAR, SC_CHARACTER_MOVE, SC_CHARACTER_CHECK,
    SC_MONSTER_APPEAR, SC_MONSTER_DISAPPEAR, SC_MONSTER_MOVE, SC_CHAT, SC_MONSTER_HP, SC_CHARACTER_HIT_MONSTER,
    SC_MONSTER_HIT_CHARACTER, SC_CHARACTER_DIE, SC_MONSTER_DIE, SC_WHISPER, SC_WHISPER_RESULT,
    SC_CLASS_LEVEL_UP, SC_CLASS_EXP, SC_LEVEL_UP_EFFECT, SC_HP, SC_MP, SC_TARGET_HP, SC_GROUND_ITEM_APPEAR,
    SC_GROUND_ITEM_DISAPPEAR, SC_ITEM_ADD, SC_ITEM_REMOVE, SC_EQUIP, SC_UNEQUIP, SC_CHARACTER_WEAPON,
    SC_OBSOLETE_55, SC_ALREADY_CONNECTED, SC_MAX_HP_MP, SC_INVENTORY_LIST, SC_CHARACTER_EQUIP, SC_OBSOLETE_62,
    SC_OP_64, SC_MY_INFO1, SC_NPC_LIST, SC_IGNORED_70, SC_CHARACTER_ATTACK, SC_DEAL_REQUEST, SC_DEAL_FINISH,
    SC_DEAL_ITEM, SC_DEAL_81, SC_DEAL_83, SC_DEAL_SUBMIT, SC_PARTY_CREATE, SC_PARTY_DESTROY,
    SC_PARTY_JOIN_RESULT, SC_PARTY_MEMBER_JOIN, SC_PARTY_MEMBER_LEAVE, SC_PARTY_MEMBER_STATS,
    SC_PARTY_MEMBER_STATS2, SC_TYPE_VALUE, SC_TOTAL_LEVEL, SC_ATTACK_RANGE, SC_OP_102, SC_OP_103,
    SC_EQUIPMENT_LIST, SC_OP_105, SC_SKILL_CAST, SC_OP_108, SC_OP_109, SC_CLASS_EXP_SET, SC_SKILL_ADD,
    SC_SKILL_LIST, SC_OP_115, SC_ID_STATE_LIST, SC_IGNORED_118, SC_STORAGE_LIST, SC_STORAGE_ITEM_ADD,
    SC_STORAGE_ITEM_REMOVE, SC_MOUNT, SC_SKILL_CAST2, SC_NPC_LINK, SC_MONSTER_BATTLE, SC_GHOST, SC_PARTY_BOARD,
    SC_CHARACTER_HIT_CHARACTER, SC_CHAT_TAB0, SC_CHAT_TAB1, SC_CHAT_TAB3, SC_CHAT_TAB4, SC_CHAT_TAB6,
    SC_WEATHER, SC_POTION_EFFECT, SC_CINFO_CHA, SC_OP_146, SC_PARTY_INVITE, SC_JOB, SC_SYSTEM_MESSAGE,
    SC_USE_ON_TARGET, SC_CHARACTER_GHOST, SC_ACTION_LOCK, SC_GUILD_INFO, SC_OP_158, SC_FRIEND_LIST,
    SC_FRIEND_ADD, SC_FRIEND_REMOVE, SC_FRIEND_CHAT, SC_OP_165, SC_PET_INFO, SC_PET_SUMMON, SC_PET_DISMISS,
    SC_PET_POWER, SC_IGNORED_173, SC_PET_TARGET, SC_IGNORED_175, SC_IGNORED_179, SC_IGNORED_180, SC_IGNORED_182,
    SC_PET_RENAME, SC_PET_EXP, SC_DEAL_OPEN, SC_NAME_FLAG_ON, SC_NAME_FLAG_OFF, SC_MONSTER_STATUS_EFFECT,
    SC_CASH_EFFECT, SC_CLICK_LOCK, SC_GUILD_MEMBER_LIST, SC_MYSHOP_WINDOW, SC_MYSHOP_TITLE, SC_MYSHOP_204,
    SC_MYSHOP_206, SC_MYSHOP_BEGIN, SC_MYSHOP_END, SC_PERSONALSHOP_LIST, SC_PERSONALSHOP_STATE,
    SC_PERSONALSHOP_215, SC_MYSHOP_PRICE, SC_CHAT_TAB5, SC_MONSTER_APPEAR2, SC_WEIGHT, SC_NAME_COLOR,
    SC_ENTITY_SPEECH, SC_IGNORED_222, SC_STORAGE_GOLD, SC_PK_MODE, SC_CASTLE_LIST, SC_WAR_GUILD_INFO, SC_TAX,
    SC_TAX_235, SC_CASH_SHOP_LIST, SC_CASH_242, SC_CHAT_244, SC_COLOR_GUILD, SC_OP_246, SC_POINTS_MESSAGE,
    SC_DISCONNECT_NOTICE, SC_WELCOME, SC_OP_256, SC_OP_260, SC_OP_261, SC_OP_262, SC_MY_INFO2,
};
