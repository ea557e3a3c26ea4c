// The character, monster and vehicle motion tables (one header each), for the code that uses all three.
#pragma once
#include "data/CharacterState.h"
#include "data/MonsterState.h"
#include "data/VehicleState.h"
