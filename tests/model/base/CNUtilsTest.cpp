#include "model/CNUtils.h"

#include <gtest/gtest.h>

namespace {

struct MapCase {
    QPoint point;
    QRect source;
    QRect destination;
    QPoint expected;
};

TEST(MapPointBetweenRects, MapsAsTable) {
    const QRect norm(0, 0, 10000, 10000);
    const MapCase cases[] = {
        // halves go to the even neighbour: 200.5 -> 200, 150.5 -> 150
        {{5000, 5000}, norm, {0, 0, 401, 301}, {200, 150}},
        {{0, 0}, norm, {0, 0, 401, 301}, {0, 0}},
        {{10000, 10000}, norm, {0, 0, 401, 301}, {401, 301}},
        // 1.5 -> 2 (even), 2.5 -> 2 (even)
        {{1500, 2500}, norm, {0, 0, 10, 10}, {2, 2}},
        {{200, 150}, {0, 0, 401, 301}, norm, {4988, 4983}},
        {{401, 301}, {0, 0, 401, 301}, norm, {10000, 10000}},
        // origin to origin: offsets of both rectangles are honoured
        {{110, 220}, {10, 20, 100, 200}, {1000, 2000, 10, 20}, {1010, 2020}},
        {{10, 20}, {10, 20, 100, 200}, {1000, 2000, 10, 20}, {1000, 2000}},
        // an empty source rectangle maps onto the destination's origin
        {{5000, 5000}, {0, 0, 0, 0}, {0, 0, 401, 301}, {0, 0}},
        {{7, 9}, {3, 4, 0, 50}, {100, 200, 10, 10}, {100, 201}},
    };
    for (const MapCase& c : cases) {
        EXPECT_EQ(MapPointBetweenRects(c.point, c.source, c.destination), c.expected)
            << c.point.x() << "," << c.point.y();
    }
}

} // namespace
