// What a camera view shows of the character standing at a floor place: sample
// points over the character (an upright outline through its middle, as wide as the
// sample character's legs, body and head at their heights, turned to face the
// camera, a point every kSightStep across), each projected through
// the view as the game projects it (its camera transform, then the frustum of near
// 1, far 100, -1..1 across both ways onto the 1024 × 768 screen), and asked whether
// scenery stands in front of it. The asking is the caller's: roombuild casts rays
// at the scene's boxes, worldcheck reads the view's depth picture, so both judge
// by the same points. Also the rays through a list of boxes that roombuild uses.
// The outline is the sample character's, or the world's own character's
// (character_figure.h). Depends on the C library only. Limits: a flat outline of a
// width a row; a point nearer the scenery than kSightMargin counts as in front of it.
#pragma once

// The character's feet and height, and its half widths: the legs up to the hips,
// the body and arms up to the neck, the head.
const float kSightFeet = -1.0f;
const float kSightHeight = 1.75f;
const float kSightHips = 0.875f;
const float kSightNeck = 1.48f;
const float kSightLegsHalf = 0.12f;
const float kSightBodyHalf = 0.2f;
const float kSightHeadHalf = 0.1f;
// Sample rows up the character, the spacing of points across, and the most points.
const int kSightRows = 14;
const float kSightStep = 0.05f;
const int kSightPoints = kSightRows * 9;
// How much nearer than a point scenery must be to hide it.
const float kSightMargin = 0.02f;
// Share of the character, above which it counts as hidden.
const float kHiddenShare = 0.8f;

// A camera as a room file holds it: rotation in degrees about x, y and z (applied in
// that order, as glRotatef builds them) and the translation after it.
struct SightCamera {
    float rotation[3];
    float position[3];

    // The eye's place in the world (the translation negated).
    void eye(float out[3]) const;
    // Where a world point lands: window pixel (from the bottom left) and distance
    // along the view's axis; false when it is off the screen or outside near..far.
    bool project(const float point[3], float& px, float& py, float& distance) const;
};

// Asks whether scenery hides a point seen at pixel (px, py) from distance; context
// is the caller's. Sets *blocker to what hides it (a line, a box index) when it can.
typedef bool (*SightHidden)(const void* context, const float point[3], float px, float py, float distance,
                            int* blocker);

// How much of the character at a place a view shows.
struct SightCount {
    int total;      // sample points
    int onScreen;   // of them inside the screen
    int hidden;     // of those, hidden by scenery
    int blocker;    // what hides the most of them, as the test named it; -1 for none

    // Whether most of the character is hidden by scenery (it shows on screen).
    bool hiddenByScenery() const { return onScreen * 5 >= total && hidden > kHiddenShare * onScreen; }
    // The hidden share of the character on screen, in percent.
    int hiddenPercent() const { return onScreen ? (hidden * 100 + onScreen / 2) / onScreen : 0; }
};

// The outline the sight checks sample: the character's height and, for each of
// kSightRows rows up from its feet, the half width it stands across.
struct SightFigure {
    float height;
    float halfWidth[kSightRows];
};

// The sample character's outline: the legs up to the hips, the body and arms up to
// the neck, the head.
SightFigure sampleSightFigure();

// The sample points of the figure standing at (x, z), facing the eye (at most nine
// a row, kSightStep apart or evenly over a wider row); their count.
int characterSightPoints(const float eye[3], float x, float z, const SightFigure& figure,
                         float points[kSightPoints][3]);
// Counts what the camera shows of the figure at (x, z), asking hidden of each point.
SightCount countCharacterSight(const SightCamera& camera, float x, float z, const SightFigure& figure,
                               SightHidden hidden, const void* context);
// Counts what the camera shows of any points (a sprite's, say), the same way.
SightCount countPointsSight(const SightCamera& camera, const float (*points)[3], int count, SightHidden hidden,
                            const void* context);

// An axis-aligned box for the ray test.
struct SightBox {
    float min[3], max[3];
};

// The distance along the ray from `from` through `to` (0 at from, 1 at to) at which
// it first meets a surface of one of the boxes that lies at least `nearest` on the
// same scale, as a drawing clipped at the near plane shows surfaces; sets *which to
// that box's index. Over 1 (and *which -1) when none does before `to`.
float firstSurface(const float from[3], const float to[3], float nearest, const SightBox* boxes, int count, int* which);
