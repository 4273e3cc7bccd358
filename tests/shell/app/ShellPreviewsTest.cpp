// The shell's answer to the page source: preview movies of its own kind, its root
// movie and locale, installed for as long as the object lives.
#include "shell/ShellMovie.h"
#include "shell/ShellPreviews.h"
#include "shell/UserLocale.h"

#include <gtest/gtest.h>

namespace {

using Qxv::Services::Launcher::ShellPreviewHost;

TEST(ShellPreviewsTest, InstalledWhileAliveAndAnswersForTheShell)
{
    boost::intrusive_ptr<tavra::Movie> root(new tavra::Movie);
    tavra::Movie *current = nullptr;
    {
        Trelin::ShellPreviews previews(nullptr, [&] { return current; });
        EXPECT_EQ(ShellPreviewHost::Installed(), &previews);
        EXPECT_EQ(previews.GetRootMovie(), nullptr);
        current = root.get();
        EXPECT_EQ(previews.GetRootMovie(), root.get());
        const boost::intrusive_ptr<tavra::Movie> movie = previews.CreatePreviewMovie();
        EXPECT_NE(dynamic_cast<Trelin::ShellMovie *>(movie.get()), nullptr);
        EXPECT_NE(movie, previews.CreatePreviewMovie());
        EXPECT_EQ(previews.GetLocaleCode(), Trelin::UserLocale::Code());

        // One made later replaces it; the earlier one's end leaves the later installed.
        auto later = std::make_unique<Trelin::ShellPreviews>(nullptr, nullptr);
        EXPECT_EQ(ShellPreviewHost::Installed(), later.get());
        EXPECT_EQ(later->GetRootMovie(), nullptr);
        later.reset();
        EXPECT_EQ(ShellPreviewHost::Installed(), nullptr);
    }
    EXPECT_EQ(ShellPreviewHost::Installed(), nullptr);
}

} // namespace
