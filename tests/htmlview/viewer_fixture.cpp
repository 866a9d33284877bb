/*
 * Builds a shown viewer control that reports to the fixture's own Events, with fixed default fonts
 * and no border. Pages are written as files into the scratch folder. RecordHost replaces the event
 * handlers with ones that log each request and notice into the fixture's vectors.
 */
#include "viewer_fixture.h"

#include <QFile>

namespace morvel::htmlview::testing {

TViewerFixture::TViewerFixture(int width, int height) : Viewer(std::make_unique<TPageViewer>())
{
    Viewer->SetEvents(&Events);
    Viewer->resize(width, height);
    Viewer->SetBorderStyle(htNone);
    Viewer->SetDefFontName("DejaVu Serif");
    Viewer->SetDefPreFontName("DejaVu Sans Mono");
    Viewer->show();
}

TViewerFixture::~TViewerFixture()
{
    // Destroys the viewer first, while Events and the vectors it may still report to are alive.
    Viewer.reset();
}

std::string TViewerFixture::Path(const std::string& name) const
{
    return Folder.path().toStdString() + "/" + name;
}

std::string TViewerFixture::Write(const std::string& name, const std::string& content)
{
    const std::string path = Path(name);
    QFile file(QString::fromStdString(path));
    // A file that cannot be opened is skipped without notice, and its path is still returned.
    if (file.open(QIODevice::WriteOnly))
        file.write(content.data(), qint64(content.size()));
    return path;
}

void TViewerFixture::RecordHost()
{
    Events.ImageRequest = [this](const std::string& src) {
        ImageRequests.push_back(src);
        const auto found = Images.find(src);
        // A source missing from Images is answered with a null stream.
        return AnswerOf(found == Images.end() ? nullptr : found->second);
    };
    Events.HotSpotClick = [this](const std::string& src, bool&) { Clicks.push_back(src); };
    Events.Processing = [this](bool on) { ProcessingNotices.push_back(on); };
    Events.HotSpotCovered = [this](const std::string& src) { Covered.push_back(src); };
    Events.HistoryChange = [this] { ++HistoryChanges; };
}

std::string LongPage(int n)
{
    std::string page = "<html><body>";
    for (int i = 0; i < n; ++i)
        page += "<p>Line " + std::to_string(i) + "\n";
    return page + "</body></html>";
}

} // namespace morvel::htmlview::testing
