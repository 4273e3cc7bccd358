// The phone's 480 x 640 screen as the shell draws it: the task bar strip above,
// the page area (480 x 536) and the softkey strip below.
import QtQuick 2.15
import QtQuick.Window 2.15

Window {
    id: desktop
    width: 480
    height: 640
    visible: true
    color: "#000000"
    title: "Peer"

    property alias page: pageArea.data
    property string leftSoftkey: ""
    property string rightSoftkey: ""

    Rectangle {
        id: taskBar
        x: 0; y: 0; width: 480; height: 52
        color: "#0c2a4a"
    }
    Item {
        id: pageArea
        x: 0; y: 52; width: 480; height: 536
        clip: true
    }
    Rectangle {
        id: menuBar
        x: 0; y: 588; width: 480; height: 52
        color: "#202428"
        Rectangle { x: 239; y: 8; width: 2; height: 36; color: "#50565c" }
        Text {
            x: 0; y: 0; width: 240; height: 52
            text: desktop.leftSoftkey
            color: "white"; font.family: "DejaVu Sans"; font.pixelSize: 20
            horizontalAlignment: Text.AlignHCenter; verticalAlignment: Text.AlignVCenter
        }
        Text {
            x: 240; y: 0; width: 240; height: 52
            text: desktop.rightSoftkey
            color: "white"; font.family: "DejaVu Sans"; font.pixelSize: 20
            horizontalAlignment: Text.AlignHCenter; verticalAlignment: Text.AlignVCenter
        }
    }
}
