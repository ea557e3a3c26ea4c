// Line scripts for vd_testserver: the reply table and greetings written as text.
//
//   # a comment
//   reply  <login|game> <request-type> <type> [field...]   a message sent for each request of that type
//   raw    <login|game> <request-type> <hex bytes>         raw bytes sent for each request of that type
//   close  <login|game> <request-type>                     close after answering that type
//   greet  <login|game> <type> [field...]                  a message sent on every new connection
//   silent <login|game>                                    never answer
//   drop   <login|game> <request-type>                     close at once on that type, answering nothing
//
// The conversation the built-in replies hold (Conversation.h):
//   login <result> [<string 1> <string 2>]     SC_LOGIN_RESULT for every login (the strings with 3)
//   gamelogin <result>                         SC_GAME_LOGIN_RESULT
//   character <slot> <name> [<kind> [<job> [<A> <B> <C> <D>]]]   a listed character (class levels A-D)
//   nocharacter <slot>                         an empty slot ("UNUSE")
//   create <result|auto>                       SC_CREATE_CHARACTER_RESULT (auto: 1 for a taken name,
//                                              else 2 and the character joins the list)
//   delete <result|auto>                       SC_DELETE_CHARACTER_RESULT (auto: 1 for a used slot)
//   enter <on|off>                             whether selecting a character enters the game
//   afterenter <type> [field...]               a message sent right behind SC_ENTER_GAME (and the world's
//                                              entry)
//   speed <n>                                  the own character's speed in SC_CHARACTER_INFO, tenths of
//                                              a cell a second (default 1; 30 walks three cells a second)
//
// The world (World.h) that an entered character is put into:
//   world <on|off>                             SC_ENTER_WORLD behind SC_ENTER_GAME, walkers after the
//                                              client's CS_MAP_LOADED (vd_testserver: on; the library: off)
//   world map <id> [<kind>]                    the zone (default 1, the town; kind 0 and 1 outdoor)
//   world start <x> <y> [<layer>]              the own character's cell (default 250 240, south of the
//                                              town's square); an unwalkable cell moves to the nearest
//                                              walkable one
//   world zone <file>                          the zone file walkability comes from (default the
//                                              installation's Map/land%04d.map of the map id)
//   world walkers <0-8>                        other characters about the start cell (default 3)
//   world step <ms>                            their step period (default 1000)
//   world stride <1-10>                        at most this many cells a step (default 3)
//   world roam <cells>                         how far from the start cell they go, each way (default 12)
//   world comeandgo <steps>                    every that many steps one leaves for half as many and comes
//                                              back elsewhere (default 8; 0: they stay)
//   world seed <n>                             the seed of their walk (default 1)
//   world monsters <0-8> [<type>]              monsters on walkable cells of their area (vd_testserver: 3;
//                                              the library: 0), of a type of the installation's monster
//                                              table (default 1, the wolf; 2 the dire wolf); they wander a
//                                              cell a step and chase the own character within their sight
//   world monsterarea <x> <y> <radius>         the cell their area is about and how far it reaches, each
//                                              way (default 10 cells south of the start cell, 4)
//   world monstersight <cells>                 how near the own character makes them chase it (default 4;
//                                              they give up at twice that)
//
// "close" after a type that has no reply or raw line keeps that type's reply and closes once it is
// sent.
// Fields: B:n W:n D:n (decimal or 0x hex), S:text, X:hex. Words are separated by blanks; "..." quotes
// a word, with \xNN, \" and \\ escapes (texts are byte strings, CP949 for Korean).
#pragma once
#include <string>
#include "TestServer.h"

namespace testserver {

// Installs the script's entries on the server (replacing entries of the same request types).
// False with a message naming the line on the first error; nothing is installed then.
bool LoadScript(TestServer& server, const std::string& text, std::string* error);

}  // namespace testserver
