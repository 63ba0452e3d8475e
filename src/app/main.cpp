#include "app/application.h"
#include "app/appwindows.h"
#include "app/mainf.h"

int main(int argc, char **argv)
{
    tl::app::TApplication app(argc, argv);
    tl::app::AppWindows windows(app.helpFile());
    windows.mainForm()->show();
    return app.exec();
}
