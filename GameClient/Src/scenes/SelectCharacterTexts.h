// The texts and control names of the character-selection scene.
#pragma once

namespace SelectTexts {

constexpr char SCENE_START[] = "== Character Select Start ==";
constexpr char STAGE_FAILED[] = "Can not prepare the character selection.";

// The square brackets belong to the text, unlike in the control names below, so a comparison must
// include them.
constexpr char CHARSELECT_MODE[] = "[CHARSELECT_MODE]";
constexpr char CHARCREATE_MODE[] = "[CHARCREATE_MODE]";

constexpr char BTN_CHARNEWVIEW_L[] = "BTN_CHARNEWVIEW_L";
constexpr char BTN_CHARNEWVIEW_R[] = "BTN_CHARNEWVIEW_R";
constexpr char CHK_CHARNEWVIEW_ZOOM[] = "CHK_CHARNEWVIEW_ZOOM";

// Spelling and case are part of a box's name: Message is the one not in capitals.
constexpr char BOX_ERROR[] = "ERROR";
constexpr char BOX_ACCOUNTBLOCK[] = "ACCOUNTBLOCK";
constexpr char BOX_DELETE[] = "DELETE";
constexpr char BOX_MESSAGE[] = "Message";

constexpr char LOCKED_ACCOUNT[] = "Locked account";
constexpr char NAME_TAKEN[] = "The name has exist";
constexpr char DELETE_FAILED[] = "Fail when delete the character";
constexpr char GUILD_MASTER[] = "You can't del a guild master char.";
constexpr char DELETE_QUESTION[] = "Are you sure to delect?";
// The blank in front lets it follow other words directly: "Name" and this give "Name ?".
constexpr char DELETE_QUESTION_END[] = " ?";

constexpr char VOICE_WOMAN[] = "SelectWoman.wav";
constexpr char VOICE_MAN[] = "SelectMan.wav";

}  // namespace SelectTexts
