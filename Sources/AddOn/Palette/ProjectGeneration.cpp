// The open project's opening and its count of changes.
#include "ProjectGeneration.hpp"

#include "MainThread.hpp"

namespace {

ProjectGeneration& Current()
{
    // Made on first use: the project open when the module came has an opening of its own.
    static ProjectGeneration generation{GS::Guid::Generate(), 0};
    return generation;
}

}  // namespace

const ProjectGeneration& CurrentProjectGeneration()
{
    DORNAVEL_ASSERT_MAIN_THREAD();
    return Current();
}

void NoteProjectOpened()
{
    DORNAVEL_ASSERT_MAIN_THREAD();
    Current() = ProjectGeneration{GS::Guid::Generate(), 0};
}

void NoteProjectChanged()
{
    DORNAVEL_ASSERT_MAIN_THREAD();
    ++Current().changes;
}
