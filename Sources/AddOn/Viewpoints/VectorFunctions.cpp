// Vector arithmetic on the host's 3D coordinate record.
#include "VectorFunctions.hpp"

#include <cmath>

// Stateless helpers that take their inputs unchanged and return new values; normalizing and
// distances go through GetNorm, which rests on DotProduct.
API_Coord3D TransformVector(double x, double y, double z)
{
    return API_Coord3D{x, y, z};
}

API_Coord3D SubtractVector(const API_Coord3D& a, const API_Coord3D& b)
{
    return API_Coord3D{a.x - b.x, a.y - b.y, a.z - b.z};
}

API_Coord3D CrossProduct(const API_Coord3D& a, const API_Coord3D& b)
{
    // Operand order matters, as swapping a and b flips every sign: (0, 0, 1) with (1, 0, 0) gives
    // (0, 1, 0).
    return API_Coord3D{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

API_Coord3D NormalizeVector(const API_Coord3D& v)
{
    const double length = GetNorm(v);
    // The zero vector has no direction; it stays as it is.
    if (length == 0.0)
        return v;
    return API_Coord3D{v.x / length, v.y / length, v.z / length};
}

double DotProduct(const API_Coord3D& a, const API_Coord3D& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

double GetNorm(const API_Coord3D& v)
{
    // A vector's product with itself is its squared length: (3, 4, 0) gives 25, so 5.
    return std::sqrt(DotProduct(v, v));
}

double GetDistanceBetweenTwoPoints(const API_Coord3D& a, const API_Coord3D& b)
{
    return GetNorm(SubtractVector(a, b));
}
