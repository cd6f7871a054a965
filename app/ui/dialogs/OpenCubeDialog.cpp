/*
 * A fixed-size dialog that chooses either a local cube file or a cube on an analysis server and
 * describes the choice as a TCubeConnectionString. Two radio buttons select the mode, and typing
 * in a section or using its controls selects that section. Connecting lists the server's catalogs,
 * and choosing a catalog lists its cubes; both are blocking XMLA requests run while the context is
 * busy and a cancel object is tied to the Cancel button. FListing keeps the catalog-change handler
 * quiet while code refills the combo. btnOKClick checks the choice before accepting, and
 * GetDescription reads the result from the controls.
 */
#include "app/ui/dialogs/OpenCubeDialog.h"

#include "app/core/cube/CubeConnection.h"
#include "app/core/settings/OLAPConnectionList.h"
#include "app/ui/dialogs/ServerWait.h"
#include "olap/xmla/XmlaProvider.h"
#include "platform/desktop/ModalDialog.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Strings.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

namespace cb::app {

const char* const TfrmOpenCube::kCubeFileFilter = "Cube files (*.cub)";

// A host that already carries a scheme ("://") or a connection with a negative port is returned
// trimmed and unchanged; otherwise the port is appended, so " srv " with port 2383 gives
// "srv:2383".
std::string TfrmOpenCube::ServerNameOf(const TOLAPConnection& connection) {
    const std::string host = cb::rtl::Trim(connection.ConnectionHost);
    if (host.find("://") != std::string::npos || connection.ConnectionPort < 0) return host;
    return host + ":" + std::to_string(connection.ConnectionPort);
}

TfrmOpenCube::TfrmOpenCube(const TOLAPConnectionList* connections, const std::string& initialFile, TAppContext context,
                           QWidget* parent)
    : TContentForm(parent), FContext(context) {
    setObjectName("frmOpenCube");
    setWindowFlags(kDialogFlags);
    setWindowTitle("Open Cube");
    // A single border: the window manager offers no maximise button.
    setFixedSize(480, 460);
    auto* grid = new QGridLayout(this);
    // Column 1 takes the spare width, so the edit fields grow.
    grid->setColumnStretch(1, 1);

    rbLocalFile = new QRadioButton("Local cube &file:", this);
    rbLocalFile->setObjectName("rbLocalFile");
    rbLocalFile->setChecked(true);
    grid->addWidget(rbLocalFile, 0, 0, 1, 3);
    edtFileName = new QLineEdit(QString::fromStdString(initialFile), this);
    edtFileName->setObjectName("edtFileName");
    grid->addWidget(edtFileName, 1, 0, 1, 2);
    btnBrowse = new QPushButton("&Browse...", this);
    grid->addWidget(btnBrowse, 1, 2);

    rbServer = new QRadioButton("&Analysis server:", this);
    rbServer->setObjectName("rbServer");
    grid->addWidget(rbServer, 2, 0, 1, 3);
    auto* savedLabel = new QLabel("Sa&ved connections:", this);
    grid->addWidget(savedLabel, 3, 0, 1, 3);
    lstConnections = new QListWidget(this);
    lstConnections->setObjectName("lstConnections");
    savedLabel->setBuddy(lstConnections);
    // FServerNames runs parallel to the list's rows, index for index, and lstConnectionsClick
    // relies on that; with no connection list both stay empty.
    if (connections)
        for (int i = 0; i < connections->GetCount(); ++i) {
            const TOLAPConnection* c = connections->GetConnection(i);
            FServerNames.push_back(ServerNameOf(*c));
            // An unnamed connection is shown by its host, as "name  (server)".
            const std::string name = c->ConnectionName.empty() ? c->ConnectionHost : c->ConnectionName;
            lstConnections->addItem(QString::fromStdString(name + "  (" + FServerNames.back() + ")"));
        }
    grid->addWidget(lstConnections, 4, 0, 1, 3);

    auto* serverLabel = new QLabel("&Server:", this);
    grid->addWidget(serverLabel, 5, 0);
    edtServer = new QLineEdit(this);
    edtServer->setObjectName("edtServer");
    edtServer->setPlaceholderText("host:port or http://host:port/xmla");
    serverLabel->setBuddy(edtServer);
    grid->addWidget(edtServer, 5, 1);
    btnConnect = new QPushButton("&Connect", this);
    grid->addWidget(btnConnect, 5, 2);
    auto* catalogLabel = new QLabel("Ca&talog:", this);
    grid->addWidget(catalogLabel, 6, 0);
    cmbCatalog = new QComboBox(this);
    cmbCatalog->setObjectName("cmbCatalog");
    catalogLabel->setBuddy(cmbCatalog);
    grid->addWidget(cmbCatalog, 6, 1, 1, 2);
    auto* cubeLabel = new QLabel("C&ube:", this);
    grid->addWidget(cubeLabel, 7, 0, Qt::AlignTop);
    lstCubes = new QListWidget(this);
    lstCubes->setObjectName("lstCubes");
    cubeLabel->setBuddy(lstCubes);
    grid->addWidget(lstCubes, 7, 1, 1, 2);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnOK = new QPushButton("&Open", this);
    btnOK->setDefault(true);
    btnCancel = new QPushButton("Cancel", this);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    grid->addLayout(buttons, 8, 0, 1, 3);

    connect(btnBrowse, &QPushButton::clicked, this, &TfrmOpenCube::btnBrowseClick);
    connect(btnOK, &QPushButton::clicked, this, &TfrmOpenCube::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnConnect, &QPushButton::clicked, this, &TfrmOpenCube::btnConnectClick);
    connect(lstConnections, &QListWidget::itemClicked, this, &TfrmOpenCube::lstConnectionsClick);
    // A click and an activation both fill the server field and connect at once.
    connect(lstConnections, &QListWidget::itemActivated, this, &TfrmOpenCube::lstConnectionsClick);
    connect(cmbCatalog, &QComboBox::currentIndexChanged, this, &TfrmOpenCube::cmbCatalogChange);
    // Double-clicking a cube is the same as Open, checks included.
    connect(lstCubes, &QListWidget::itemDoubleClicked, this, &TfrmOpenCube::btnOKClick);
    connect(rbLocalFile, &QRadioButton::toggled, this, &TfrmOpenCube::UpdateMode);
    // Typing in a section chooses it.
    connect(edtFileName, &QLineEdit::textEdited, rbLocalFile, [this] { rbLocalFile->setChecked(true); });
    // textEdited fires only on the user's edits, not on setText, so code that fills these fields
    // sets the mode itself.
    connect(edtServer, &QLineEdit::textEdited, rbServer, [this] { rbServer->setChecked(true); });
    // Enter in the server field connects, and UpdateMode stops Open from being the default in
    // server mode.
    connect(edtServer, &QLineEdit::returnPressed, this, &TfrmOpenCube::btnConnectClick);
    UpdateMode();
}

TfrmOpenCube::~TfrmOpenCube() = default;

void TfrmOpenCube::UpdateMode() {
    const bool server = rbServer->isChecked();
    edtFileName->setEnabled(!server);
    btnBrowse->setEnabled(!server);
    // The server's fields stay usable: choosing one chooses the server.
    // Enter in the address field connects rather than opens.
    btnOK->setDefault(!server);
    btnOK->setAutoDefault(!server);
}

std::string TfrmOpenCube::FileName() const {
    return cb::rtl::Trim(edtFileName->text().toStdString());
}

std::string TfrmOpenCube::CubeName() const {
    // Empty in local-file mode or when no cube is selected; btnOKClick takes an empty name as "no
    // cube chosen".
    if (!ServerChosen() || !lstCubes->currentItem()) return {};
    return lstCubes->currentItem()->text().toStdString();
}

bool TfrmOpenCube::ServerChosen() const {
    return rbServer->isChecked();
}

void TfrmOpenCube::btnBrowseClick() {
    std::string chosen;
    // When set, OnChooseFile replaces the file dialog; an empty result means nothing was chosen.
    if (OnChooseFile) {
        chosen = OnChooseFile(FileName());
    } else {
        const QString start = QFileInfo(QString::fromStdString(FileName())).absolutePath();
        cb::os::TModalDialog<QFileDialog> dialog(this, "Open Cube", start, kCubeFileFilter);
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        dialog->setFileMode(QFileDialog::ExistingFile);
        // A cancelled dialog or an empty selection leaves the field as it was.
        if (!dialog.Exec(this) || dialog->selectedFiles().isEmpty()) return;
        chosen = dialog->selectedFiles().constFirst().toStdString();
    }
    if (!chosen.empty()) {
        edtFileName->setText(QString::fromStdString(chosen));
        // Set explicitly, since setText does not emit textEdited.
        rbLocalFile->setChecked(true);
    }
}

void TfrmOpenCube::lstConnectionsClick() {
    const int row = lstConnections->currentRow();
    // currentRow is -1 when no row is current; rows past FServerNames are ignored too.
    if (row < 0 || row >= static_cast<int>(FServerNames.size())) return;
    rbServer->setChecked(true);
    edtServer->setText(QString::fromStdString(FServerNames[static_cast<size_t>(row)]));
    btnConnectClick();
}

void TfrmOpenCube::btnConnectClick() {
    rbServer->setChecked(true);
    const std::string server = cb::rtl::Trim(edtServer->text().toStdString());
    // Clearing the combo changes its current index; FListing stops cmbCatalogChange from listing
    // cubes for an emptied catalog.
    FListing = true;
    cmbCatalog->clear();
    lstCubes->clear();
    FListing = false;
    // The old lists are already cleared, so an empty address also leaves the dialog without
    // catalogs.
    if (server.empty()) {
        FContext.ShowError("Please enter the analysis server's address.");
        return;
    }
    std::vector<std::string> catalogs;
    try {
        FContext.SetBusy(true);
        // The guard clears the busy state on every exit, including the early return after a
        // cancellation and any exception.
        const auto idle = cb::rtl::OnScopeExit([this] { FContext.SetBusy(false); });
        // Built around the Cancel button for the length of the request; TellStop asks it whether
        // that button ended the request.
        const TServerRequestCancel cancel(btnCancel);
        try {
            catalogs = cb::olap::xmla::ListCatalogs(server);
        } catch (const cb::olap::xmla::ERequestCancelled& e) {
            TellStop(cancel, e);
            return;
        }
    } catch (const std::exception& e) {
        FContext.ShowError(e.what());
        return;
    }
    if (catalogs.empty()) {
        FContext.ShowError("The analysis server " + server + " has no catalogs.");
        return;
    }
    FListing = true;
    // The first item added to the empty combo becomes current and would emit currentIndexChanged;
    // the flag stops that, and since setCurrentIndex(0) then changes nothing, ListCubes runs just
    // once.
    for (const std::string& c : catalogs) cmbCatalog->addItem(QString::fromStdString(c));
    FListing = false;
    cmbCatalog->setCurrentIndex(0);
    ListCubes();
}

void TfrmOpenCube::TellStop(const TServerRequestCancel& cancel, const std::exception& stop) {
    // Cancel closes the window, which says enough; Escape keeps it open.
    if (!cancel.Cancelled()) FContext.ShowInformation(ServerStopText(stop));
}

void TfrmOpenCube::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Escape with no modifier closes the dialog as Cancel; other keys go on to the base form.
        reject();
        return;
    }
    TContentForm::keyPressEvent(event);
}

void TfrmOpenCube::cmbCatalogChange() {
    if (!FListing) ListCubes();
}

void TfrmOpenCube::ListCubes() {
    lstCubes->clear();
    const std::string server = cb::rtl::Trim(edtServer->text().toStdString());
    const std::string catalog = cmbCatalog->currentText().toStdString();
    // Nothing is listed without a server or a current catalog; the list is already empty.
    if (server.empty() || cmbCatalog->currentIndex() < 0) return;
    std::vector<std::string> cubes;
    try {
        FContext.SetBusy(true);
        const auto idle = cb::rtl::OnScopeExit([this] { FContext.SetBusy(false); });
        const TServerRequestCancel cancel(btnCancel);
        try {
            cubes = cb::olap::xmla::ListCubes(server, catalog);
        } catch (const cb::olap::xmla::ERequestCancelled& e) {
            TellStop(cancel, e);
            return;
        }
    } catch (const std::exception& e) {
        FContext.ShowError(e.what());
        return;
    }
    for (const std::string& c : cubes) lstCubes->addItem(QString::fromStdString(c));
    // The first cube is selected, so Open works without a click.
    if (lstCubes->count() > 0) lstCubes->setCurrentRow(0);
}

void TfrmOpenCube::btnOKClick() {
    if (ServerChosen()) {
        if (cb::rtl::Trim(edtServer->text().toStdString()).empty()) {
            FContext.ShowError("Please choose an analysis server.");
            return;
        }
        if (CubeName().empty()) {
            // The message depends on whether any catalogs were listed, that is, whether a
            // connection was made.
            FContext.ShowError(cmbCatalog->count() == 0 ? "Please connect to the analysis server and choose a cube."
                                                        : "Please choose a cube to open.");
            return;
        }
        accept();
        return;
    }
    const std::string file = FileName();
    if (file.empty()) {
        FContext.ShowError("Please choose a local cube file to open.");
        return;
    }
    const QFileInfo info(QString::fromStdString(file));
    // The path must exist and be a regular file, so a folder is refused.
    if (!info.exists() || !info.isFile()) {
        FContext.ShowError("The cube file \"" + file + "\" does not exist.");
        return;
    }
    accept();
}

// Reads the controls as they stand, so it is meant for after btnOKClick has accepted; the caller
// owns the result.
std::unique_ptr<TCubeConnectionString> TfrmOpenCube::GetDescription() const {
    auto description = std::make_unique<TCubeConnectionString>();
    if (ServerChosen()) {
        description->ConnectionType = TConnectionType::ctAnalysisServer;
        description->ServerName = cb::rtl::Trim(edtServer->text().toStdString());
        description->Catalog = cmbCatalog->currentText().toStdString();
        return description;
    }
    description->ConnectionType = TConnectionType::ctLocalCubeFile;
    // Uses the trimmed name, as FileName returns it.
    description->SetFileName(FileName());
    return description;
}

}  // namespace cb::app
