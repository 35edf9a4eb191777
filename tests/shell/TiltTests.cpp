/*
 * Tests two tilt sources. ArrowKeyTilt turns held arrow keys into a gravity reading.
 * IioAccelerometer finds an IIO device folder and reads G values from its raw and scale files. The
 * fixture builds a fake device tree in a per-process temp folder, and only the second device gets
 * accelerometer files.
 */
#include "shell/ArrowKeyTilt.h"
#include "shell/IioAccelerometer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <unistd.h>

using shell::Arrow;
using shell::ArrowKeyTilt;
using shell::IioAccelerometer;

TEST(ArrowKeyTilt, HeldArrowsTiltByHalfAGAndReleasedOnesReadZero)
{
    ArrowKeyTilt tilt;
    auto rest = tilt.reading();
    EXPECT_EQ(rest.x, 0);
    EXPECT_EQ(rest.y, 0);
    // At rest, gravity points straight down.
    EXPECT_DOUBLE_EQ(rest.z, -1);

    EXPECT_TRUE(tilt.setPressed(Arrow::Right, true));
    EXPECT_FALSE(tilt.setPressed(Arrow::Right, true)); // a key repeat changes nothing
    EXPECT_DOUBLE_EQ(tilt.reading().x, 0.5);
    tilt.setPressed(Arrow::Up, true);
    auto both = tilt.reading();
    EXPECT_DOUBLE_EQ(both.y, 0.5);
    // With x and y at 0.5, z must be about -0.7071 so that 0.25 + 0.25 + 0.5 sums to unit length.
    EXPECT_NEAR(both.x * both.x + both.y * both.y + both.z * both.z, 1.0, 1e-12);

    tilt.setPressed(Arrow::Left, true); // opposite keys cancel
    EXPECT_DOUBLE_EQ(tilt.reading().x, 0);
    tilt.setPressed(Arrow::Up, false);
    tilt.setPressed(Arrow::Down, true);
    EXPECT_DOUBLE_EQ(tilt.reading().y, -0.5);
    tilt.releaseAll();
    EXPECT_EQ(tilt.reading().x, 0);
    EXPECT_EQ(tilt.reading().y, 0);
}

class IioAccelerometerTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps parallel runs apart, and remove_all clears leftovers from an
        // earlier crashed run.
        root = std::filesystem::temp_directory_path() / ("zorbel-iio-" + std::to_string(getpid()));
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "iio:device0"); // a light sensor: no accel files
        std::filesystem::create_directories(root / "iio:device1");
    }
    void TearDown() override { std::filesystem::remove_all(root); }
    void write(std::string const& file, std::string const& text)
    {
        std::ofstream(root / "iio:device1" / file) << text;
    }
    std::filesystem::path root;
};

TEST_F(IioAccelerometerTest, FindsTheDeviceWithAllThreeAxesAndReadsGFromRawTimesScale)
{
    // device1 has no files yet, so no folder qualifies.
    EXPECT_FALSE(IioAccelerometer::find(root));
    write("in_accel_x_raw", "0\n");
    write("in_accel_y_raw", "-1000\n");
    write("in_accel_z_raw", "500\n");
    // -1000 × 0.00980665 gives -9.80665, which is expected to read as -1, so raw times scale is
    // divided by standard gravity.
    write("in_accel_scale", "0.00980665\n");
    auto device = IioAccelerometer::find(root);
    ASSERT_TRUE(device);
    EXPECT_EQ(device->folder().filename(), "iio:device1");
    auto reading = device->read();
    ASSERT_TRUE(reading);
    EXPECT_NEAR(reading->x, 0, 1e-9);
    EXPECT_NEAR(reading->y, -1, 1e-9);
    EXPECT_NEAR(reading->z, 0.5, 1e-9);
}

TEST_F(IioAccelerometerTest, UnreadableOrMalformedFilesGiveNoReading)
{
    write("in_accel_x_raw", "12abc");
    write("in_accel_y_raw", "0");
    write("in_accel_z_raw", "0");
    auto device = IioAccelerometer::find(root);
    ASSERT_TRUE(device);
    // find still succeeds because the files exist, but trailing text after the number fails the
    // parse.
    EXPECT_FALSE(device->read());
    write("in_accel_x_raw", "");
    EXPECT_FALSE(device->read());
    // A missing root gives no device rather than throwing.
    EXPECT_FALSE(IioAccelerometer::find(root / "missing"));
}
