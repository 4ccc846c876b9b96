// The camera conversions; the reasoning is in the header.
#include "Bcf/BcfCamera.hpp"

#include "Viewpoints/VectorFunctions.hpp"

#include <algorithm>
#include <cmath>

namespace {

constexpr double DegreesPerRadian = 57.29577951308232;

double Radians(double degrees)
{
    return degrees / DegreesPerRadian;
}

// Twice the tangent of half the view cone: the width the host's perspective view shows across its
// larger side per model unit of distance.
double ConeWidth(const BcfHostView& view)
{
    // Written as a negated range so that NaN fails it too. The 0 makes both scale conversions
    // return 0.
    if (!(view.perspectiveViewCone > 0.0 && view.perspectiveViewCone < 180.0))
        return 0.0;
    return 2.0 * std::tan(Radians(view.perspectiveViewCone) * 0.5);
}

// An aspect ratio of 0, as BCF 2.x passes, counts as a square view here.
double LargerSideFactor(double aspectRatio)
{
    return std::max(aspectRatio, 1.0);
}

}  // namespace

// A vertical angle of 90 degrees at aspect 2 gives 2·atan(2·tan 45°), about 126.87 degrees;
// doubling the angle itself would give 180.
double ViewConeFromFieldOfView(double fieldOfView, double aspectRatio)
{
    if (aspectRatio <= 1.0)
        return fieldOfView;
    return 2.0 * std::atan(aspectRatio * std::tan(Radians(fieldOfView) * 0.5)) * DegreesPerRadian;
}

// The inverse of ViewConeFromFieldOfView for the same aspect: 126.87 degrees at aspect 2 gives 90
// again.
double FieldOfViewFromViewCone(double viewCone, double aspectRatio)
{
    if (aspectRatio <= 1.0)
        return viewCone;
    return 2.0 * std::atan(std::tan(Radians(viewCone) * 0.5) / aspectRatio) * DegreesPerRadian;
}

double CameraFactorFromViewToWorldScale(double viewToWorldScale, double aspectRatio, const API_Coord3D& location,
                                        const BcfHostView& view)
{
    // At distance 10 and a cone of 60 degrees the width is 10·2·tan 30°, about 11.55 units.
    const double width = GetDistanceBetweenTwoPoints(location, view.modelCentre) * ConeWidth(view);
    // Guards the division below against a zero, NaN or infinite width.
    if (!(width > 0.0) || !std::isfinite(width))
        return 0.0;
    return viewToWorldScale * LargerSideFactor(aspectRatio) / width;
}

double ViewToWorldScaleFromCameraFactor(double cameraFactor, double aspectRatio, const API_Coord3D& location,
                                        const BcfHostView& view)
{
    const double width = GetDistanceBetweenTwoPoints(location, view.modelCentre) * ConeWidth(view);
    if (!(width > 0.0) || !std::isfinite(width))
        return 0.0;
    // With width 11.55, factor 2 and aspect 1.5 the visible height is 23.1 / 1.5, or 15.4.
    return cameraFactor * width / LargerSideFactor(aspectRatio);
}
