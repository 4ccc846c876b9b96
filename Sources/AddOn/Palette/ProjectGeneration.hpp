// What the host has told the add-on of its project: which opening of a project is current and how
// often the project's database changed since. Whatever the add-on keeps that was made from the
// project (prepared publish documents) is still what the project would give only while both are
// as they were. Written by the project notifications (DornavelPalette::OpenProjectHandler) and
// read on the main thread.
#pragma once

#include "GSRoot.hpp"

struct ProjectGeneration {
    // New at every opening and every new project, and at the module's load for the project open
    // then: unique across openings, host sessions and hosts that share a temporary folder.
    GS::Guid opening;
    // Changes of the project's database since that opening.
    UInt64 changes = 0;

    bool operator==(const ProjectGeneration& other) const
    {
        return opening == other.opening && changes == other.changes;
    }
    bool operator!=(const ProjectGeneration& other) const { return !(*this == other); }
};

// Main thread.
const ProjectGeneration& CurrentProjectGeneration();
// A project was opened or a new one made: another opening, no change yet.
void NoteProjectOpened();
// The open project's database changed.
void NoteProjectChanged();
