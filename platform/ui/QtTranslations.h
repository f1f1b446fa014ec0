#pragma once

namespace pelomir {

// Qt's own texts (message box buttons, the file dialog, text box menus) in Chinese whatever
// the system's locale, as the rest of the program speaks Chinese. Installs Qt's zh_CN
// catalogue into the running application and makes zh_CN the default locale. Call on the GUI
// thread once the application object exists; true when the catalogue was found.
bool installQtTranslations();

} // namespace pelomir
