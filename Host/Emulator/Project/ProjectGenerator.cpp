// Large deterministic projects for benchmarks and load tests.
#include "Project/Project.hpp"

#include <cmath>
#include <cstdio>
#include <random>

namespace Emulator {

namespace {

struct Kind {
    API_ElemTypeID type;
    const char* name;
    const char* prefix;
    double width, depth, height, elevation;  // box size and base height, in metres
};

// Weighted like a building: many walls, windows and doors, fewer of the rest.
constexpr Kind Kinds[] = {
    {API_WallID, "Wall", "W", 4.0, 0.3, 3.0, 0.0},      {API_WallID, "Wall", "W", 0.3, 4.0, 3.0, 0.0},
    {API_WindowID, "Window", "WI", 1.2, 0.3, 1.4, 0.9}, {API_DoorID, "Door", "D", 0.9, 0.3, 2.1, 0.0},
    {API_SlabID, "Slab", "S", 4.0, 4.0, 0.25, -0.25},   {API_ColumnID, "Column", "C", 0.4, 0.4, 3.0, 0.0},
    {API_BeamID, "Beam", "B", 4.0, 0.3, 0.5, 2.5},      {API_ObjectID, "Object", "O", 0.8, 0.6, 0.9, 0.0},
    {API_RoofID, "Roof", "R", 4.2, 4.2, 1.5, 3.0},      {API_StairID, "Stair", "ST", 1.2, 3.0, 3.0, 0.0},
    {API_ZoneID, "Zone", "Z", 3.8, 3.8, 2.8, 0.0},
};
constexpr std::size_t KindCount = sizeof(Kinds) / sizeof(Kinds[0]);
constexpr int GeneratedStoreys = 4;
constexpr double StoreyHeight = 3.0;

API_Guid GenerateGuid(std::mt19937_64& random)
{
    const UInt64 first = random();
    const UInt64 second = random();
    API_Guid guid;
    guid.time_low = UInt32(first >> 32);
    guid.time_mid = UInt16(first >> 16);
    guid.time_hi_and_version = UInt16((UInt16(first) & 0x0FFF) | 0x4000);  // version 4
    guid.clock_seq_hi_and_reserved = UInt8(((second >> 56) & 0x3F) | 0x80);
    guid.clock_seq_low = UInt8(second >> 48);
    for (int i = 0; i < 6; ++i)
        guid.node[i] = UInt8(second >> (40 - 8 * i));
    return guid;
}

}  // namespace

Project GenerateProject(std::size_t count, unsigned seed)
{
    // Only the engine's raw output is used: its sequence is fixed by the standard, unlike the
    // distributions', so every platform generates the same project.
    std::mt19937_64 random(seed);
    Project project;
    project.name = GS::UniString("Generated " + std::to_string(count));
    project.untitled = false;
    project.elements.resize(count);

    // Elements sit in 5 m cells of a square grid, each on one of four 3 m storeys.
    for (int level = 0; level < GeneratedStoreys; ++level)
        project.storeys.push_back(
            Storey{GS::UniString("Level " + std::to_string(level)), double(level) * StoreyHeight});
    const std::size_t side = std::size_t(std::ceil(std::sqrt(double(count > 0 ? count : 1))));
    char id[32];
    for (std::size_t i = 0; i < count; ++i) {
        Element& element = project.elements[i];
        const Kind& kind = Kinds[random() % KindCount];
        element.guid = GenerateGuid(random);
        element.type = kind.type;
        element.typeName = kind.name;
        std::snprintf(id, sizeof(id), "%s-%06zu", kind.prefix, i + 1);
        element.id = id;
        const double x = double(i % side) * 5.0;
        const double y = double((i / side) % side) * 5.0;
        const Int32 storey = Int32(i % GeneratedStoreys);
        const double z = double(storey) * StoreyHeight + kind.elevation;
        element.storey = storey;
        element.box = {x, y, z, x + kind.width, y + kind.depth, z + kind.height};
        element.has3D = true;
        const UInt64 traits = random();
        element.shownIn3D = traits % 10 != 0;                                          // one in ten hidden
        element.externalIfcId = traits % 7 == 3 ? GenerateGuid(random) : APINULLGuid;  // one in seven
    }
    return project;
}

}  // namespace Emulator
