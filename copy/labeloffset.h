#pragma once

#include <QString>

// What is added to every copied fixed label's identity value: the destination's next value
// less the source template's lowest, worked out in double precision and written back as a
// whole number (with a minus sign when negative).
inline QString labelOffset(const QString& nextDestAutoId, const QString& lowestSourceAutoId)
{
    const double difference = nextDestAutoId.toDouble() - lowestSourceAutoId.toDouble();
    return QString::number(difference, 'f', 0);
}
