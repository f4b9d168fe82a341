// The readers of the scene's story lines (thing, carry, door, need, give, say, after,
// end, state, hide, look) for
// the line table: each reads its line into the scene, or fails naming what is wrong.
// Need, give and say lines are about the latest door, message or object line.
// Depends on scene.h and scene_line.h.
#pragma once

#include "scene.h"
#include "scene_line.h"

// thing NAME WORDS: a thing the player can carry.
bool readThing(Scene& scene, SceneLine& line);
// carry NAME: taking the latest object carries NAME.
bool readCarry(Scene& scene, SceneLine& line);
// door X0 Z0 X1 Z1 ROOM X Z HEADING walk|space: a floor area leading to another room.
bool readDoor(Scene& scene, SceneLine& line);
// need NAME keep|use WORDS: the latest door, message or object needs NAME.
bool readNeed(Scene& scene, SceneLine& line);
// give NAME: the latest door, message or object gives NAME, once in a game.
bool readGive(Scene& scene, SceneLine& line);
// say WORDS: shown as the player goes through the latest door.
bool readSay(Scene& scene, SceneLine& line);
// state NAME: a piece of scenery that changes once the latest door's or message
// area's needs are met; the part and hide lines after it say how.
bool readState(Scene& scene, SceneLine& line);
// hide X0 Y0 Z0 X1 Y1 Z1: the latest state leaves out the drawn boxes inside.
bool readHide(Scene& scene, SceneLine& line);
// look MATERIAL X0 Y0 Z0 X1 Y1 Z1: a box of the latest thing's picture.
bool readLook(Scene& scene, SceneLine& line);
// after WORDS: shown by the latest message area or object once it has given all it gives.
bool readAfter(Scene& scene, SceneLine& line);
// end: the latest message area's or object's text closes the story.
bool readEnd(Scene& scene, SceneLine& line);
