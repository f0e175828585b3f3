/*
 * Checks that the data folder is the QV7x folder under the temporary home, that EnsureDataFolder
 * creates it and also accepts it when it already exists, and that a plain file at that path makes
 * it fail with the path in its error.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "DataFolder.h"
#include "TempHome.h"

TEST(DataFolderTest, LivesInHomeAndIsCreatedWhenMissing) {
    TempHome home;
    EXPECT_EQ(DataFolder(), home.Path().string() + "/QV7x/");
    EXPECT_EQ(DataPath("QV7Xdump.txt"), home.Path().string() + "/QV7x/QV7Xdump.txt");
    std::string error;
    ASSERT_TRUE(EnsureDataFolder(error)) << error;
    EXPECT_TRUE(std::filesystem::is_directory(home.Data()));
    EXPECT_TRUE(EnsureDataFolder(error)) << "an existing folder is fine";
}

TEST(DataFolderTest, AFileInTheWayIsReported) {
    TempHome home;
    // A plain file takes the folder's path, so creating the folder there must fail.
    std::ofstream(home.Data()) << "not a folder";
    std::string error;
    EXPECT_FALSE(EnsureDataFolder(error));
    EXPECT_NE(error.find(home.Data().string()), std::string::npos) << error;
}
