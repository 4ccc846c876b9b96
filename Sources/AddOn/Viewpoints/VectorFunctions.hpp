// Vector arithmetic on the host's 3D coordinate record.
#pragma once

#include "APIdefs.hpp"

API_Coord3D TransformVector(double x, double y, double z);
API_Coord3D SubtractVector(const API_Coord3D& a, const API_Coord3D& b);
API_Coord3D CrossProduct(const API_Coord3D& a, const API_Coord3D& b);
// Unchanged when its length is 0.
API_Coord3D NormalizeVector(const API_Coord3D& v);
double DotProduct(const API_Coord3D& a, const API_Coord3D& b);
double GetNorm(const API_Coord3D& v);
double GetDistanceBetweenTwoPoints(const API_Coord3D& a, const API_Coord3D& b);
