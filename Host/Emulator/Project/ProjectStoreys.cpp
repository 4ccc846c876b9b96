// The project's storeys: the host's one storey when the project gives none, the storey a project
// opens on, and the storey each element belongs to.
#include "Project/Project.hpp"

namespace Emulator {

namespace {

// Heights this close count as equal (model units are metres).
constexpr double LevelTolerance = 1e-6;

}  // namespace

std::vector<Storey> StoreysOf(const Project& project)
{
    if (!project.storeys.empty())
        return project.storeys;
    return {Storey{GS::UniString("Ground Floor"), 0.0}};
}

Int32 InitialStorey(const Project& project)
{
    const std::vector<Storey> storeys = StoreysOf(project);
    if (project.currentStorey && *project.currentStorey >= 0 && std::size_t(*project.currentStorey) < storeys.size())
        return *project.currentStorey;
    Int32 initial = 0;
    for (std::size_t i = 0; i < storeys.size(); ++i) {
        if (storeys[i].level <= LevelTolerance)
            initial = Int32(i);
    }
    return initial;
}

Int32 HomeStorey(const std::vector<Storey>& storeys, const Element& element)
{
    if (element.storey && *element.storey >= 0 && std::size_t(*element.storey) < storeys.size())
        return *element.storey;
    const double base = element.type == API_SlabID ? element.box.zMax : element.box.zMin;
    Int32 home = 0;
    for (std::size_t i = 0; i < storeys.size(); ++i) {
        if (storeys[i].level <= base + LevelTolerance)
            home = Int32(i);
    }
    return home;
}

}  // namespace Emulator
