#include "tools/guide_shots/scenes.h"

namespace qor::guide {

namespace {

// Printer types (device codes) of the print preview: station 1 of the
// demo shop has an IBM Printer/80; the station test gives it an HP
// LaserJet for the bar code.
constexpr int kIbmPrinter80 = 9;
constexpr int kHpLaserJet = 11;

// A field typed and ended with Enter.
std::vector<Step> Enter(const std::vector<std::string>& answers) {
  // Two steps come out for each answer: {"secret", "boss"} gives Type secret, Enter, Type boss,
  // Enter. An empty list gives no steps. There is no wait between the answers, so the caller adds
  // a WaitFor before it takes a picture of the result.
  std::vector<Step> steps;
  for (const std::string& answer : answers) {
    steps.push_back(Type(answer));
    // A field that ends by itself when it is full must not be filled through this helper: the
    // extra Enter would land in the next field. That is why "000100" and the operator Ids are
    // given with plain Type steps in the scenes.
    steps.push_back(Key("Enter"));
  }
  return steps;
}

// Appends one list of steps to another. Calls nest from the inside out: Then(Then(a, b), c) plays
// a, b, c. It is needed wherever the result of Enter or ToStationTest stands between single steps,
// because a braced list of steps cannot take in a whole list.
std::vector<Step> Then(std::vector<Step> steps, const std::vector<Step>& more) {
  // The first list is the function's own copy, so the caller's list stays as it was and both
  // arguments may even be the same list.
  steps.insert(steps.end(), more.begin(), more.end());
  return steps;
}

// A device of the station devices' lists: the port's digit, the device's
// letter, and the port as the port list shows it then.
struct Attached {
  // For {"2", "D", "COM1: Tag Printer"} the script types 2 at the port list and D at the device
  // list, then waits for the name. The name is never typed; it has to match the screen's text. The
  // digit is not the COM number: digit 1 is the parallel port, 2 shows as COM1 and 3 as COM2.
  std::string port, letter, name;
};

// From QMENU's main menu: the devices given to station 1's ports, then on
// to the device menu of "Test this Station".
std::vector<Step> ToStationTest(const std::vector<Attached>& devices) {
  // The first "1" picks StDev in the Utilities menu, which starts QUTIL; the second picks the
  // first option of that program's own menu. "Test this Station" is a row of that menu and is
  // waited for as the sign that the new program is up, so that the second key does not go to the
  // old one.
  std::vector<Step> steps = {WaitFor("Select Menu"), Type("6"), WaitFor("Utilities Menu"), Type("1"),
                             WaitFor("Test this Station"), Type("1"), WaitFor("Select Station To Assign"),
                             Type("A"), WaitFor("Select Station Port")};
  // Each pass begins and ends at the port list, which is what lets any number of devices follow
  // one another; with none, the steps go straight on to the Escapes below. "Select From" is the
  // common start of the parallel and the serial list's prompt, so one wait serves both kinds of
  // port. The wait for the name shows that the choice has been taken up before the next digit is
  // typed.
  for (const Attached& device : devices)
    steps = Then(steps, {Type(device.port), WaitFor("Select From"), Type(device.letter),
                         WaitFor(device.name), WaitFor("Select Station Port")});
  // The first Escape leaves the port list for the station list, the second the station list for
  // the menu, where 2 chooses the test. The list ends on the wait for the device menu, so a caller
  // may take a picture or type a device's digit as its very first step.
  return Then(steps, {Key("Escape"), WaitFor("Select Station To Assign"), Key("Escape"), WaitFor("Select Option"),
                      Type("2"), WaitFor("Select Device To Test")});
}

// The scans a wand uploads in the scan test: bins and tickets in turn.
const std::vector<std::string> kWandScans = {"wand", "0012", "1234567K", "0013", "7654321M", "0014", "2345678A"};
// A conveyor controller takes the commands and answers nothing.
const std::vector<std::string> kConveyorController = {"capture", "--output", "/dev/null", "--settings", "/dev/null"};

}  // namespace

// A picture is one Shot step, a new scene one more entry. Every scene
// starts in a fresh demo shop, so scenes do not depend on each other; a
// step at another station starts the scene's program there.
const std::vector<Scene>& GuideScenes() {
  static const std::vector<Scene> kScenes = {
      {"menu",
       "QMENU",
       {WaitFor("Select Menu"), Shot("menu-main"), Type("6"), WaitFor("Utilities Menu"), Shot("menu-utilities"),
        Type("5"), WaitFor("not part of this installation"), Shot("menu-not-installed")}},

      {"passwords",
       "QMENU",
       Then(Then({WaitFor("Select Menu"), Type("6"), WaitFor("Utilities Menu"), Type("3"), WaitFor("Set Password Levels"),
                  Shot("utilities-passwords-menu"), Type("1"), WaitFor("Comptroller Password:")},
                 Enter({"secret", "boss"})),
            Then(Then({WaitFor("Comptroller Password: ****"), Shot("utilities-set-passwords"), Key("Escape"),
                       WaitFor("Select Option"), Type("2"), WaitFor("Select Menu # (1-6)"),
                       Shot("utilities-password-levels"), Type("6"), WaitFor("(0-3) New Password Level"),
                       // A field of one character ends when it is full: no Enter.
                       Type("000100")},
                      {}),
                 {WaitFor("CInf:1"), WaitFor("Select Menu # (1-6)"), Shot("utilities-password-levels-set"), Key("Escape"),
                  WaitFor("Select Option"), Key("Escape"), WaitFor("Select Menu"), Type("6"),
                  WaitFor("Utilities Menu"), Type("4"), WaitFor("Manager Password:"), Type("secret"),
                  WaitFor("******"), Shot("menu-manager-password"), Key("Enter"),
                  WaitFor("Edit Company Information"), Key("Escape"), WaitFor("Select Menu"), Type("6"),
                  WaitFor("Utilities Menu"), Type("4"), WaitFor("Manager Password:"), Type("guess"), Key("Enter"),
                  WaitFor("Wrong Manager Password"), Shot("menu-wrong-password")}))},

      {"operators",
       "QMENU",
       // Column by column: Enter ends a field and goes down.
       Then(Then(Then({WaitFor("Select Menu"), Type("6"), WaitFor("Utilities Menu"), Type("2"),
                       WaitFor("Edit Operators, then press <Esc>"), Shot("utilities-operators-empty")},
                      Enter({"MS", "JD"})),
                 Then({Key("Up"), Key("Up"), Key("Right")}, Enter({"Mary Smith", "John Doe"}))),
            // An Id of three digits fills its field, which then ends by itself.
            {Key("Up"), Key("Up"), Key("Right"), Type("101"), Type("102"), WaitFor("102"),
             Shot("utilities-operators")})},

      {"station-devices",
       "QMENU",
       {WaitFor("Select Menu"), Type("6"), WaitFor("Utilities Menu"), Type("1"), WaitFor("Test this Station"),
        Shot("utilities-station-devices-menu"), Type("1"), WaitFor("Select Station To Assign"),
        Shot("utilities-stations"), Type("A"), WaitFor("Select Station Port"), Shot("utilities-station-ports"),
        Type("1"), WaitFor("Select From Parallel Printers"), Shot("utilities-printers"), Key("Escape"),
        WaitFor("Select Station Port"), Type("2"), WaitFor("Select From Serial Devices"),
        Shot("utilities-serial-devices")}},

      {"company",
       "QMENU",
       {WaitFor("Select Menu"), Type("6"), WaitFor("Utilities Menu"), Type("4"),
        WaitFor("Edit Company Information, then press <Esc>"), Shot("company-form"), Key("Down"), Key("Down"),
        Type("Ann Lee"), Key("Enter"), WaitFor("Ann Lee"), Shot("company-edited"), Key("Escape"),
        WaitFor("Select Menu")}},

      {"departments",
       "QPRICE",
       {WaitFor("Select Option"), Shot("qprice-menu"), Type("1"), WaitFor("Select Department to Edit"),
        Shot("qprice-departments"), Type("2"), WaitFor("Edit Department Parameters"), Shot("qprice-department-form"),
        Key("Escape"), WaitFor("Save Changes? (Y,N)"), Shot("qprice-save-question"), Type("N"),
        WaitFor("Select Department to Edit")}},

      {"price-list",
       "QPRICE",
       Then(Then({WaitFor("Select Option"), Type("2"), WaitFor("Select Department/Category"),
                  Shot("qprice-categories"), Type("1"), WaitFor("Edit Category Items"),
                  Shot("qprice-category-form"), Key("Enter"), Key("Enter"), Key("Enter"), Key("Enter")},
                 Enter({"SPORT COAT"})),
            Then(Then({Key("Up"), Key("Right")}, Enter({"1"})),
                 Then(Then({Key("Up"), Key("Right")}, Enter({"9.75"})),
                      {WaitFor("9.75"), Shot("qprice-category-edited"), Key("Tab"),
                       WaitFor("Select Department/Category")})))},

      {"price-list-print",
       "QPRICE",
       {WaitFor("Select Option"), Type("3"), WaitFor("Select FIRST Department to Print"), Shot("qprice-print-first"),
        Type("1"), WaitFor("Select LAST Department to Print"), Type("0"), WaitFor("Ready Printer With Paper"),
        Shot("qprice-print-ready"), Type("-"), WaitFor("Printed to"), Shot("qprice-printed"),
        Printout("qprice-price-list-page", kIbmPrinter80)}},

      // The wide report in the condensed print of the demo's printer.
      {"month-end-reports",
       "QMENU",
       {WaitFor("Select Menu"), Type("5"), WaitFor("Period Menu"), Type("3"), WaitFor("End of Month Jobs"),
        WaitFor("Select Option"), Shot("qmonth-menu"), Type("1"), WaitFor("Drop-In Sales Analysis"),
        Shot("qmonth-print-menu"), Type("1"), WaitFor("Ready Printer With Paper"), Type("-"),
        WaitFor("Printed to"), Shot("qmonth-printed"), Printout("qmonth-cash-sales-page", kIbmPrinter80)}},

      {"month-end-update",
       "QMONTH",
       {WaitFor("Select Option"), Type("2"), WaitFor("Press <+> To Update Departments"), Shot("qmonth-update-notice"),
        Hold("QdP3.Trn", 5), Type("+"), WaitFor("held by another station"), Shot("qmonth-update-waiting"), LetGo(),
        WaitFor("Select Option")}},

      // Twelve months kept by twelve updates; no program is started.
      {"last-month-again", "QMONTH", {KeepMonths(12), Chart("report-chart", 12)}},

      {"stations",
       "QMENU",
       {WaitFor("Select Menu", 1), Type("6", 1), WaitFor("Utilities Menu", 1), Type("1", 1),
        WaitFor("Test this Station", 1), Type("1", 1), WaitFor("Select Station To Assign", 1),
        WaitFor("Select Menu", 2), Type("6", 2), WaitFor("Utilities Menu", 2), Type("1", 2),
        WaitFor("Test this Station", 2), Type("1", 2), WaitFor("Peripheral File Locked", 2),
        Shot("stations-peripheral-locked", 2),
        WaitFor("ERROR STATION", 4), Shot("stations-too-many", 4)}},

      // The ready prompts come before a port is opened: Esc there leaves
      // the device untouched, so these need no device at the ports. The
      // test page's bar code needs a printer with graphics.
      {"station-test",
       "QMENU",
       Then(ToStationTest({{"1", "K", "PRINTER: HP LaserJet +"}, {"2", "D", "COM1: Tag Printer"},
                           {"3", "B", "COM2: Cash Drawer"}}),
            {Shot("utilities-station-test-menu"), Type("1"), WaitFor("Ready Printer with Paper"),
             Shot("utilities-test-printer-ready"), Type("-"), WaitFor("Printed to"), Shot("utilities-test-printed"),
             Printout("utilities-test-page", kHpLaserJet), Type("2"), WaitFor("Ready Tag Printer"),
             Shot("utilities-test-tags"), Key("Escape"), WaitFor("Select Device To Test"), Type("3"),
             WaitFor("Ready Cash Drawer"), Shot("utilities-test-drawer"), Key("Escape"),
             WaitFor("Select Device To Test"), Type("5"), WaitFor("No Device Assigned"),
             Shot("utilities-test-no-device")})},

      {"scan-test",
       "QMENU",
       Then(ToStationTest({{"2", "C", "COM1: MSI Datawand"}, {"3", "F", "COM2: Saratoga"}}),
            {Type("2"), WaitFor("Select Scanning Sequence"), Shot("utilities-scan-sequence"), Type("1"),
             WaitFor("Press <+> Wait For Wand"), Shot("utilities-scan-instructions"), Type("+"),
             WaitFor("No More Tickets"), Shot("utilities-scan-results"), Key("Enter"),
             WaitFor("Scan Results Menu"), Shot("utilities-scan-results-menu"), Type("2"),
             WaitFor("Ready Printer With Paper"), Type("-"), WaitFor("Printed to"),
             Printout("utilities-scan-printout", kIbmPrinter80), Key("Escape"),
             WaitFor("Press <+> Wait For Wand"), Key("Escape"), WaitFor("Select Device To Test"), Type("3"),
             WaitFor("Enter Slot #"), Shot("utilities-conveyor-slot"), Type("7"), Key("Enter"),
             WaitFor("Selected Slot = 0007"), WaitFor("Enter Slot #"), Shot("utilities-conveyor-sent")}),
       {{1, kWandScans}, {2, kConveyorController}}},

      {"file-setup",
       "QFILES",
       Then(Then({WaitFor("Enter Option"), Shot("qfiles-menu"), Type("1"), WaitFor("Press <Enter>"),
                  Shot("qfiles-display-1"), Key("Enter"), WaitFor("Cash Sales"), Shot("qfiles-display-2"),
                  Key("Enter"), WaitFor("Enter Option"), Type("2"), WaitFor("Select File Option")},
                 Enter({"3"})),
            {WaitFor("Drive Letter A-Z"), Shot("qfiles-change-drive"), Type("C"),
             WaitFor("Record Limit (10 Thru 36000)"), Type("200"), Key("Enter"),
             WaitFor("Select File Option"), Shot("qfiles-changed"), Key("Escape"),
             WaitFor("Save All Changes (Y,N)"), Shot("qfiles-save-question"), Type("Y"),
             WaitFor("Enter Option")})},

      {"file-setup-print",
       "QFILES",
       {WaitFor("Enter Option"), Type("3"), WaitFor("Ready Printer - Press <Enter>"), Shot("qfiles-print-ready"),
        Key("Enter"), WaitFor("Printed to"), Shot("qfiles-printed"), Printout("qfiles-printout", kIbmPrinter80),
        Type("4"), WaitFor("Drive Where Data Files Will Reside"), Shot("qfiles-drive")}},

      {"file-setup-missing",
       "QFILES",
       {Remove("Qd1.Mas"), WaitFor("Setup File Not Found"), Shot("qfiles-not-found"), Type("C"),
        WaitFor("Enter Option")}},
  };
  return kScenes;
}

std::set<std::string> GuidePictureNames() {
  std::set<std::string> names;
  for (const Scene& scene : GuideScenes())
    for (const Step& step : scene.steps)
      if (step.kind == Step::Kind::kShot || step.kind == Step::Kind::kPrintout || step.kind == Step::Kind::kChart)
        names.insert(step.text);
  return names;
}

}  // namespace qor::guide
