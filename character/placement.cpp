// The character's placement as GL transforms: to the feet, Z up turned to Y up, the
// heading as a turn about the up axis, then the model's scale.
#include "character/placement.h"

#include <math.h>

#include "platform/platform.h"

void multiplyCharacterPlacement(const Vec3& position, float heading) {
    const double yaw = 90.0 - (double)heading * (180.0 / M_PI);
    glTranslatef(position.x, characterFeetHeight(position.y), position.z);
    glRotatef(-90, 1, 0, 0);
    glRotatef((float)yaw, 0, 0, 1);
    glScalef(kCharacterScaleAcross, kCharacterScaleAcross, kCharacterScaleUp);
}
