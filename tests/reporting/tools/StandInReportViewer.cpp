// Stands in for the report viewer program in the report printing tests.
// It writes its arguments, one a line, then its working folder into the
// file that KVZ_VIEWER_RECORD names (in one step). With -savetopdf it
// writes a one-page PDF naming the report_app of the report output file at
// -outpath, unless KVZ_VIEWER_WRITE is 0. With KVZ_VIEWER_WINDOW_MS it then
// shows a window titled "Tovix Report Viewer" on the X display until that
// time passes or the file KVZ_VIEWER_CLOSE names appears.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QThread>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

QString reportApp(const QString& folder)
{
    QFile output(folder + "/report_output.xml");
    if (!output.open(QIODevice::ReadOnly))
        return QString();
    const QRegularExpression element("<report_app>([^<]*)</report_app>");
    return element.match(QString::fromUtf8(output.readAll())).captured(1);
}

bool record(int argc, char** argv)
{
    const char* file = std::getenv("KVZ_VIEWER_RECORD");
    if (!file)
        return true;
    const std::string temporary = std::string(file) + ".part";
    FILE* out = std::fopen(temporary.c_str(), "w");
    if (!out)
        return false;
    for (int i = 1; i < argc; ++i)
        std::fprintf(out, "%s\n", argv[i]);
    std::fprintf(out, "%s\n", QDir::currentPath().toStdString().c_str());
    std::fclose(out);
    return std::rename(temporary.c_str(), file) == 0;
}

void writePdf(const QString& file, const QString& app)
{
    const QString partial = file + ".part";
    {
        QPdfWriter pdf(partial);
        QPainter painter(&pdf);
        QFont font = painter.font();
        font.setPointSize(24);
        painter.setFont(font);
        painter.drawText(QRect(0, 0, pdf.width(), pdf.height() / 4), Qt::AlignCenter, "Viewer report " + app);
    }
    QFile::remove(file);
    QFile::rename(partial, file);
}

} // namespace

int main(int argc, char** argv)
{
    if (!record(argc, argv))
        return 1;
    const int windowMs = std::atoi(std::getenv("KVZ_VIEWER_WINDOW_MS") ? std::getenv("KVZ_VIEWER_WINDOW_MS") : "0");
    if (windowMs > 0)
        qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication application(argc, argv);

    QString folder;
    QString outpath;
    bool savePdf = false;
    for (const QString& argument : application.arguments().mid(1)) {
        if (argument.startsWith("-path="))
            folder = argument.mid(6);
        else if (argument.startsWith("-outpath="))
            outpath = argument.mid(9);
        else if (argument == "-savetopdf")
            savePdf = true;
    }
    const char* write = std::getenv("KVZ_VIEWER_WRITE");
    if (savePdf && !outpath.isEmpty() && !(write && std::string(write) == "0"))
        writePdf(outpath, reportApp(folder));

    if (windowMs <= 0)
        return 0;
    QWindow window;
    window.setTitle("Tovix Report Viewer");
    window.resize(200, 100);
    window.show();
    const QString closeFile = QString::fromLocal8Bit(std::getenv("KVZ_VIEWER_CLOSE"));
    QElapsedTimer shown;
    shown.start();
    while (shown.elapsed() < windowMs && (closeFile.isEmpty() || !QFileInfo::exists(closeFile))) {
        application.processEvents();
        QThread::msleep(20);
    }
    return 0;
}
