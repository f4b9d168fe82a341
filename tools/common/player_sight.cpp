// Sampling the character and projecting it through a view, and rays through boxes.
// Depends on the C library.
#include "player_sight.h"

#include <math.h>

// Samples a figure as rows of points, projects each through a camera, and counts how many land on
// screen and how many of those the caller's test calls hidden. countCharacterSight chains the
// steps: the eye's place turns the figure to face the camera, characterSightPoints fills the
// points, and countPointsSight projects each one before asking about it. firstSurface stands
// apart, meeting a ray with boxes. Nothing is kept between calls.
void SightCamera::eye(float out[3]) const {
    for (int k = 0; k < 3; ++k) out[k] = -position[k];
}

bool SightCamera::project(const float point[3], float& px, float& py, float& distance) const {
    double p[3] = {point[0] + (double)position[0], point[1] + (double)position[1], point[2] + (double)position[2]};
    // The modelview matrix is Rx Ry Rz T: the point turns about z first, x last.
    const double z = rotation[2] * M_PI / 180.0, y = rotation[1] * M_PI / 180.0, x = rotation[0] * M_PI / 180.0;
    const double a0 = cos(z) * p[0] - sin(z) * p[1], a1 = sin(z) * p[0] + cos(z) * p[1], a2 = p[2];
    const double b0 = cos(y) * a0 + sin(y) * a2, b1 = a1, b2 = -sin(y) * a0 + cos(y) * a2;
    const double c0 = b0, c1 = cos(x) * b1 - sin(x) * b2, c2 = sin(x) * b1 + cos(x) * b2;
    const double depth = -c2;
    // Tested before the division, so depth is never zero or negative there. On a false return px,
    // py and distance stay unset.
    if (depth < 1 || depth > 100) return false;
    const double sx = c0 / depth, sy = c1 / depth;
    if (fabs(sx) > 1 || fabs(sy) > 1) return false;
    // Maps -1..1 onto 0..1024 across and 0..768 up: sx 0.5 gives 768, sy 0 gives 384.
    px = (float)((sx + 1) * 512.0);
    py = (float)((sy + 1) * 384.0);
    distance = (float)depth;
    return true;
}

SightFigure sampleSightFigure() {
    SightFigure figure;
    figure.height = kSightHeight;
    for (int row = 0; row < kSightRows; ++row) {
        // Measured at the row's middle: row 6 is at 0.8125 (legs), row 7 at 0.9375 (body), row 12
        // at 1.5625 (head).
        const float up = kSightHeight * (row + 0.5f) / kSightRows;
        figure.halfWidth[row] = up < kSightHips ? kSightLegsHalf : (up < kSightNeck ? kSightBodyHalf : kSightHeadHalf);
    }
    return figure;
}

int characterSightPoints(const float eye[3], float x, float z, const SightFigure& figure,
                         float points[kSightPoints][3]) {
    // Across: level and square to the line from the eye to the place.
    float ax = -(z - eye[2]), az = x - eye[0];
    const float length = sqrtf(ax * ax + az * az);
    // With the eye straight above or below the place there is no direction to normalise, so the
    // world's x axis serves.
    if (length > 0) ax /= length, az /= length;
    else ax = 1, az = 0;
    int n = 0;
    for (int row = 0; row < kSightRows; ++row) {
        const float up = figure.height * (row + 0.5f) / kSightRows;
        const float half = figure.halfWidth[row];
        // Nine points a row at the most: a wider row spreads them evenly.
        int side = (int)(half / kSightStep + 0.5f);
        float step = kSightStep;
        // A half width of 0.12 gives side 2, five points 0.05 apart; 0.4 would give side 8, so it
        // becomes 4 with a step of 0.1. This cap keeps 14 rows within kSightPoints.
        if (side > 4) side = 4, step = half / 4;
        for (int column = -side; column <= side && n < kSightPoints; ++column) {
            const float u = column * step;
            points[n][0] = x + ax * u;
            points[n][1] = kSightFeet + up;
            points[n][2] = z + az * u;
            ++n;
        }
    }
    return n;
}

SightCount countPointsSight(const SightCamera& camera, const float (*points)[3], int count, SightHidden hidden,
                            const void* context) {
    SightCount result = {count, 0, 0, -1};
    // What hides each point, to name the one that hides the most.
    int blockers[kSightPoints];
    int blocked = 0;
    for (int i = 0; i < count; ++i) {
        float px, py, distance;
        if (!camera.project(points[i], px, py, distance)) continue;
        ++result.onScreen;
        // Reset for each point, so a test that names nothing leaves -1.
        int blocker = -1;
        if (!hidden(context, points[i], px, py, distance, &blocker)) continue;
        ++result.hidden;
        // Past kSightPoints hidden points, more still count as hidden but have no vote on the
        // blocker.
        if (blocked < (int)(sizeof blockers / sizeof blockers[0])) blockers[blocked++] = blocker;
    }
    int most = 0;
    for (int i = 0; i < blocked; ++i) {
        int same = 0;
        for (int j = 0; j < blocked; ++j) same += blockers[j] == blockers[i];
        // On a tie the blocker met first stays: 4, 7, 7, 4 gives 4.
        if (same > most) most = same, result.blocker = blockers[i];
    }
    return result;
}

SightCount countCharacterSight(const SightCamera& camera, float x, float z, const SightFigure& figure,
                               SightHidden hidden, const void* context) {
    float eye[3], points[kSightPoints][3];
    camera.eye(eye);
    const int count = characterSightPoints(eye, x, z, figure, points);
    return countPointsSight(camera, points, count, hidden, context);
}

float firstSurface(const float from[3], const float to[3], float nearest, const SightBox* boxes, int count, int* which) {
    float best = 2;
    *which = -1;
    for (int b = 0; b < count; ++b) {
        float enter = -1e30f, leave = 1e30f;
        bool misses = false;
        for (int k = 0; k < 3 && !misses; ++k) {
            const float d = to[k] - from[k];
            // A ray level with this pair of faces would divide by almost zero; it misses unless it
            // runs strictly between them.
            if (fabsf(d) < 1e-12f) {
                misses = from[k] <= boxes[b].min[k] || from[k] >= boxes[b].max[k];
                continue;
            }
            float t0 = (boxes[b].min[k] - from[k]) / d, t1 = (boxes[b].max[k] - from[k]) / d;
            if (t0 > t1) {
                const float swap = t0;
                t0 = t1;
                t1 = swap;
            }
            // The ray is inside the box only where it is between all three pairs of faces, hence
            // the latest entry and earliest exit.
            enter = t0 > enter ? t0 : enter;
            leave = t1 < leave ? t1 : leave;
        }
        if (misses || enter > leave) continue;
        // The entry face, or where the near plane clips it, the face it leaves by.
        const float t = enter >= nearest ? enter : (leave >= nearest ? leave : 2);
        if (t < best) best = t, *which = b;
    }
    return best;
}
