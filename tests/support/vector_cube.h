// A vector object description the tests and benchmarks share: a cube of side 300 round its
// centre, each face its own colour and light 40.
#pragma once

namespace brontavel::test {

inline constexpr const char* kVectorCube =
    "Colors = 6\nColor 1,230,60,60\nColor 2,60,200,60\nColor 3,70,90,240\n"
    "Color 4,240,210,50\nColor 5,200,70,220\nColor 6,60,210,220\n"
    "Points = 8\n"
    "Data -150,-150,-150\nData 150,-150,-150\nData 150,150,-150\nData -150,150,-150\n"
    "Data -150,-150,150\nData 150,-150,150\nData 150,150,150\nData -150,150,150\n"
    "Surfaces = 6\n"
    "Poly 0,1,2,3,1,255,40\nPoly 5,4,7,6,2,255,40\nPoly 0,3,7,4,3,255,40\n"
    "Poly 1,5,6,2,4,255,40\nPoly 0,4,5,1,5,255,40\nPoly 3,2,6,7,6,255,40\n";

}  // namespace brontavel::test
