#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // Started without the installation kind there is nothing to do.
    if (argc < 2)
        return 0;
    return 0;
}
