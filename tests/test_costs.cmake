# The longest tests' costs, in rough seconds of a run on a busy machine: ctest -j
# starts the costliest first, so that none of them starts last and holds the run
# open alone (from a fresh build folder ctest knows no times of its own; afterwards
# it weighs these with what it measured, build*/Testing/Temporary/CTestCostData.txt).
# Included after the test programs' discovered tests (tests/CMakeLists.txt), in
# both builds; a name that a build does not have is passed over. The scripted
# tests (e2e.*, soak.offscreen) are given theirs where they are added.
set(test_costs
  # Both builds; the sanitizer build's times are the larger.
  "InterruptedWrite.RoombuildStoppedAtEachStepLeavesEachWorldWhollyOldOrWhollyNew" 40
  "HostileInput.CharimportRefusesEachWithOneLineWritingNothingAndStaysUnderAGigabyte" 20
  "Worldcheck.JudgesWhatTheViewsShowFromTheDepthPictures" 20
  "SampleAdventure.FacingAnyThingWithATextWithinAStepSpaceReadsIt" 15
  "DepthTruth.EveryViewHidesTheSamePixelsAsTheScene" 15
  "SceneFile.CheckFindsWhatTheGameWouldGetWrong" 12
  "StoryFile.HoldsWhatTheGameReads" 12
  "StoryWorldRooms.RoomsNoDoorReachesAndRoomsMadeTwice" 12
  "Worldcheck.SaysOfEachSideFileWhatTheGameSays" 10
  "Worldcheck.PicturesTooLargeTogether" 10
  "WorldSettingsWrite.RoombuildSetsTheShadowFromTheScenes" 9
  "SampleAdventure.PlaysFromTheStartToTheEndingCard" 8
  "HeadingLine.NeverOnTheCharacterSeenFromAbove" 7
  "SavedGames.NoOneByteChangeOfASaveLoads" 7
  "ContactShadow.AWorldThatDoesNotAskDrawsAsBefore" 6
  "Charimport.AnArmatureThatScalesTurnsOrSquashesImportsAsItsPlainTwin" 6
  "HostileWorld.NoToolFollowsWhatIsPlantedInTheWorldFolder" 6
  "Worldcheck.TheWorldsOwnCharacterIsJudgedBehindFurniture" 6)
list(LENGTH test_costs count)
math(EXPR last "${count} - 1")
foreach(i RANGE 0 ${last} 2)
  math(EXPR j "${i} + 1")
  list(GET test_costs ${i} name)
  list(GET test_costs ${j} cost)
  set_tests_properties("${name}" PROPERTIES COST ${cost})
endforeach()
