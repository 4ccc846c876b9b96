// The publisher sets of the sample project (Samples/SmallHouse.json): the GUIDs of its sets, roots,
// folders and views, for the tests of the navigator, the publisher and the add-on's publishing.
#pragma once

namespace SamplePublisherSets {

constexpr const char* ConstructionSet = "47962051-31F9-4C0F-A40B-4409AC46F0EA";
constexpr const char* ConstructionRoot = "FE99CEAC-64AC-4B48-BD4A-3729FC1E6E77";
constexpr const char* PlansFolder = "45FFE2A2-733C-4B7B-9C7E-AC03E63A9A63";
constexpr const char* GroundFloorPlan = "4DCF8D32-F1AC-4193-A504-A2D467C47CFC";
constexpr const char* RoofPlan = "4F3CF00A-DC25-4CE4-A712-AAA0BD1C6269";
constexpr const char* SectionsFolder = "A6C59DE0-C641-4B44-9151-37FAC314BF50";
constexpr const char* SectionAA = "9E90F11A-4121-4CC1-842D-1F2ED00289CE";
constexpr const char* DetailsFolder = "B7183032-5540-4F6A-AD4C-248ECD68B255";
constexpr const char* PresentationSet = "07813305-753A-41E4-A9FD-2162589E45B6";
constexpr const char* PresentationRoot = "FCA998C8-1E83-41A2-8765-893596DD3C0E";
constexpr const char* View3D = "6C84B186-4559-475A-98E7-EFA3CD9F1B70";
constexpr const char* SitePlan = "63922841-66B9-43C2-B392-5B6D315F512F";

}  // namespace SamplePublisherSets
