// The create functions of the sound package's components.
#pragma once
#include <new>
#include "Common/Component.h"

IComponent* CreateSoundMgr();
IComponent* CreateSoundObject2D();
IComponent* CreateSoundObject3D();
IComponent* CreateMediaPlayer();
