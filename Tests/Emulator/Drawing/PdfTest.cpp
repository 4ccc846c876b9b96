// PDF pages: sizes in points as the host was asked, the view inside the margins, read by poppler.
#include "DrawingTestSupport.hpp"

#include <gtest/gtest.h>

#include <regex>

namespace {

using namespace DrawingTesting;

std::string PdfInfo(const std::string& path)
{
    std::string output;
    EXPECT_EQ(Run("pdfinfo '" + path + "'", &output), 0) << output;
    return output;
}

// The first page rendered by pdftoppm as PNG (`options` choose its resolution), decoded.
Picture RenderPage(const std::string& path, const std::string& options)
{
    std::string output;
    EXPECT_EQ(Run("pdftoppm " + options + " -png -singlefile '" + path + "' '" + path + "-page'", &output), 0)
        << output;
    return ReadPng(path + "-page.png");
}

// The plan pages of a model box from (2, 3) to (12, 8) and of one from (-5, -1) to (5, 4) in x and y,
// as the add-on asks the host for them; a 3D view on a page, as the publisher makes them.
TEST(DrawingPdf, PagesHaveTheRequestedSizeInPointsAndShowTheView)
{
    const struct Case {
        const char* name;
        Drawing::View view;
        Drawing::PdfPage page;
        const char* sizeText;
    } cases[] = {
        {"plan of the box (2, 3)-(12, 8)",
         Drawing::FloorPlanView(),
         {24020, 16020, 10, 10, 10, 10},
         "24020 x 16020 pts"},
        {"plan of the box (-5, -1)-(5, 4)",
         Drawing::FloorPlanView(),
         {20020, 10020, 10, 10, 10, 10},
         "20020 x 10020 pts"},
        {"section on A4", Drawing::SectionView(), {595, 842, 36, 36, 36, 36}, "595 x 842 pts"},
        {"3D view on A4 landscape", Drawing::ModelView(Drawing::Camera()), {842, 595, 36, 36, 36, 36}, "842 x 595 pts"},
    };
    TemporaryFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder / "plan.pdf";
        const Drawing::DrawResult result = Drawing::WritePdf(TwoBoxes(), c.view, c.page, path, "Plan \xC3\xBC");
        ASSERT_TRUE(result) << Drawing::DrawErrorName(result.error) << ": " << result.message;
        const std::string info = PdfInfo(path);
        EXPECT_TRUE(std::regex_search(info, std::regex(std::string("Page size: +") + c.sizeText + "( \\(\\w+\\))?\n")))
            << info;
        EXPECT_TRUE(std::regex_search(info, std::regex("Pages: +1\n"))) << info;
        EXPECT_TRUE(std::regex_search(info, std::regex("Title: +Plan \xC3\xBC\n"))) << info;
        const Picture page = RenderPage(path, "-scale-to 400");
        ASSERT_EQ(page.error, "");
        EXPECT_GE(page.CountColours(), 3u) << "the page is blank";
    }
}

// A 600 x 400 point page rendered at 72 dots per inch: one pixel a point.
TEST(DrawingPdf, TheViewStaysInsideTheMargins)
{
    const Drawing::PdfPage page{600, 400, 100, 50, 20, 30};
    TemporaryFolder folder;
    const std::string path = folder / "margins.pdf";
    for (const Drawing::View& view : {Drawing::FloorPlanView(), Drawing::ModelView(Drawing::Camera())}) {
        ASSERT_TRUE(Drawing::WritePdf(TwoBoxes(), view, page, path));
        const Picture picture = RenderPage(path, "-r 72");
        ASSERT_EQ(picture.error, "");
        ASSERT_EQ(picture.width, 600);
        ASSERT_EQ(picture.height, 400);
        EXPECT_FALSE(picture.AnyNonWhite(0, 0, 99, 400, 2)) << "left margin";
        EXPECT_FALSE(picture.AnyNonWhite(0, 0, 600, 49, 2)) << "top margin";
        EXPECT_FALSE(picture.AnyNonWhite(581, 0, 600, 400, 2)) << "right margin";
        EXPECT_FALSE(picture.AnyNonWhite(0, 371, 600, 400, 2)) << "bottom margin";
        EXPECT_TRUE(picture.AnyNonWhite(100, 50, 580, 370, 2)) << "the view";
    }
}

}  // namespace
