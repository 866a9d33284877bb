// A camera's photo in the picture pane stands as its orientation tag says,
// and the status bar gives the size the user sees.

#include "tests/app/view_fixture.h"
#include "tests/common/test_pictures.h"
#include "components/base/file_utils.h"

#include <QLabel>

namespace morvel::test {
namespace {

using namespace morvel::testing;

using PhotoOrientation = ViewFixture;

TEST_F(PhotoOrientation, EachOfTheEightOrientationsIsShownUpright)
{
    // The password is set first so the encrypted copy opens without a prompt; any prompt or
    // message would leave messages non-empty and end the case at once.
    form->SetCurrentPassword(kPassword);
    for (const TOrientationCase& c : kOrientationCases) {
        SCOPED_TRACE("orientation " + std::to_string(c.Orientation));
        const std::string photo = plain("photo" + std::to_string(c.Orientation) + ".jpg");
        const QByteArray jpeg = JpegWithOrientation(QuadrantPicture(), c.Orientation);
        writeFile(photo, jpeg.toStdString());
        const std::string coded = enc(MapOutputName(ExtractFileName(photo), "", true));
        encrypt(photo, coded);
        // Each photo is viewed both plain and encrypted, and both must stand the same way.
        for (const std::string& name : {photo, coded}) {
            form->ViewFile(name);
            ASSERT_TRUE(messages.empty());
            // Turned orientations swap the sides, so the 64x32 picture stands 32x64 once upright.
            const QSize shown = c.Turned ? QSize(32, 64) : QSize(64, 32);
            EXPECT_EQ(form->Core().Picture().Original().size(), shown);
            // For a turned photo this reads "32x64( 32x64)": the size as shown, not as stored.
            EXPECT_EQ(form->StatusText(1), QStringLiteral("%1x%2( %1x%2)").arg(shown.width()).arg(shown.height()));
            EXPECT_TRUE(form->PicturePane()->Image1()->toolTip().endsWith(
                QStringLiteral(" (%1x%2)").arg(shown.width()).arg(shown.height())));
            // Only the corner colours tell turns and mirrorings of the same size apart.
            const std::array<QRgb, 4> corners = CornerColours(form->Core().Picture().Original());
            for (size_t i = 0; i < 4; ++i)
                EXPECT_TRUE(NearColour(corners[i], QuadrantColour(c.Corners[i]))) << "corner " << i;
        }
    }
}

} // namespace
} // namespace morvel::test
