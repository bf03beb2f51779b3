// The tools the MCP endpoint offers, as data: names, descriptions and argument schemas are
// what assistants read, so they are kept here word for word.
#include "model/Json.h"
#include "push/MCPHandler.h"

namespace quillpane {

namespace {

// A JSON array of six tool objects, each with the name, description and inputSchema that
// MCPTool::fromJson requires. A missing key or a non-object schema here would throw on the first
// call to toolCatalogue. Only update_card nests schemas: its modes value, items and notification,
// and its actions with form inputs, exec and result objects. Its schema requires only card; the
// rule of exactly one mode is stated only in its description.
constexpr const char *kCatalogue = R"json([
  {
    "name": "list_cards",
    "description": "List all Quillpane cards with their current values and status",
    "inputSchema": {
      "type": "object",
      "properties": {}
    }
  },
  {
    "name": "read_card",
    "description": "Read detailed data from a specific Quillpane card by name or identifier",
    "inputSchema": {
      "type": "object",
      "properties": {
        "card": { "type": "string", "description": "Card name or identifier" }
      },
      "required": ["card"]
    }
  },
  {
    "name": "update_card",
    "description": "Push new data to an existing Quillpane local push card. Supports three modes: 'value' for single item, 'items' array for multiple items, or 'notification' for push notifications. Exactly one mode is required.",
    "inputSchema": {
      "type": "object",
      "properties": {
        "card": { "type": "string", "description": "Card identifier" },
        "value": { "type": "string", "description": "Value to display (for single item mode)" },
        "title": { "type": "string", "description": "Title for the value (for single item mode)" },
        "type": {
          "type": "string",
          "description": "Value type (for single item mode)",
          "enum": ["string", "number", "progress", "status"]
        },
        "icon": { "type": "string", "description": "Symbol name (e.g., gear, clock, globe)" },
        "emoji": { "type": "string", "description": "Emoji to display" },
        "color": { "type": "string", "description": "Color name or hex code" },
        "items": {
          "type": "array",
          "description": "Array of items for multi-item display. Each item: {title, value, type?, icon?, emoji?, color?}",
          "items": {
            "type": "object",
            "properties": {
              "title": { "type": "string" },
              "value": { "description": "Value to display - can be string, number, or object for complex types like gauge, timer, statusGroup, log" },
              "type": { "type": "string" },
              "icon": { "type": "string" },
              "emoji": { "type": "string" },
              "color": { "type": "string" }
            },
            "required": ["title", "value"]
          }
        },
        "notification": {
          "type": "object",
          "description": "Send a local notification. Has: title (required), body, subtitle, emoji, icon, sound",
          "properties": {
            "title": { "type": "string", "description": "Notification title (required)" },
            "body": { "type": "string", "description": "Notification body text" },
            "subtitle": { "type": "string", "description": "Notification subtitle" },
            "emoji": { "type": "string", "description": "Emoji to display" },
            "icon": { "type": "string", "description": "Symbol name (e.g., gear, clock, globe)" },
            "sound": { "type": "string", "description": "Sound name (default, or custom sound file)" }
          },
          "required": ["title"]
        },
        "columns": { "type": "integer", "description": "Number of columns for grid layout (1-4)" },
        "menuBar": { "type": "boolean", "description": "Show value in the tray" },
        "menuBarBackground": { "type": "string", "description": "Tray badge background color" },
        "actions": {
          "type": "array",
          "description": "Card-level actions (buttons/forms). Each action: {id, label, exec, icon?, style?, confirm?, inputs?, result?}",
          "items": {
            "type": "object",
            "properties": {
              "id": { "type": "string", "description": "Unique action identifier" },
              "label": { "type": "string", "description": "Button text" },
              "icon": { "type": "string", "description": "Symbol name" },
              "style": {
                "type": "string",
                "description": "Button style",
                "enum": ["default", "primary", "destructive"]
              },
              "confirm": { "type": "string", "description": "Confirmation alert text (supports ${interpolation})" },
              "inputs": {
                "type": "array",
                "description": "Form fields shown before exec",
                "items": {
                  "type": "object",
                  "properties": {
                    "id": { "type": "string" },
                    "label": { "type": "string" },
                    "type": { "type": "string", "enum": ["text", "textarea", "select", "radio", "checkbox"] },
                    "placeholder": { "type": "string" },
                    "options": {
                      "type": "array",
                      "items": {
                        "oneOf": [
                          { "type": "string" },
                          {
                            "type": "object",
                            "properties": {
                              "label": { "type": "string" },
                              "value": { "type": "string" }
                            },
                            "required": ["label", "value"]
                          }
                        ]
                      }
                    },
                    "value": { "type": "string" },
                    "required": { "type": "boolean" }
                  },
                  "required": ["id", "label", "type"]
                }
              },
              "exec": {
                "type": "object",
                "description": "What to run: {type: 'http'|'script', url?, method?, headers?, body?, path?, args?}",
                "properties": {
                  "type": { "type": "string", "enum": ["http", "script"] },
                  "url": { "type": "string" },
                  "method": { "type": "string" },
                  "headers": { "type": "object" },
                  "body": { "type": "object" },
                  "path": { "type": "string" },
                  "args": { "type": "array", "items": { "type": "string" } }
                },
                "required": ["type"]
              },
              "result": {
                "type": "object",
                "description": "Post-exec feedback: {message?, refresh?, notification?}",
                "properties": {
                  "message": { "type": "string" },
                  "refresh": { "type": "boolean" }
                }
              }
            },
            "required": ["id", "label", "exec"]
          }
        }
      },
      "required": ["card"]
    }
  },
  {
    "name": "create_card",
    "description": "Create a new Quillpane local push card for AI/automation updates",
    "inputSchema": {
      "type": "object",
      "properties": {
        "name": { "type": "string", "description": "Display name for the card" },
        "identifier": { "type": "string", "description": "Unique identifier for push updates" }
      },
      "required": ["name", "identifier"]
    }
  },
  {
    "name": "clear_card_data",
    "description": "Clear all data from a local push card, resetting it to awaiting state",
    "inputSchema": {
      "type": "object",
      "properties": {
        "card": { "type": "string", "description": "Card identifier to clear" }
      },
      "required": ["card"]
    }
  },
  {
    "name": "upsert_card",
    "description": "Create or update a local push card configuration. If a card with the identifier exists, it will be updated. Otherwise, a new card will be created.",
    "inputSchema": {
      "type": "object",
      "properties": {
        "identifier": { "type": "string", "description": "Unique identifier for the card (required)" },
        "name": { "type": "string", "description": "Display name for the card" },
        "defaultMenuBar": { "type": "boolean", "description": "Show items in the tray by default" },
        "defaultMenuBarBackground": { "type": "string", "description": "Default tray badge background color" },
        "defaultMenuBarTextColor": { "type": "string", "description": "Default tray text color" }
      },
      "required": ["identifier"]
    }
  }
])json";

} // namespace

// Returns a reference to one vector shared by every caller for the rest of the program. If parsing
// or decoding throws, the static stays uninitialised and the next call tries again.
const std::vector<MCPTool> &MCPHandler::toolCatalogue()
{
    // Built once, on first use; a static local's initialisation is thread-safe.
    static const std::vector<MCPTool> catalogue = [] {
        // Parses the text and decodes each array element with MCPTool::fromJson, passing an empty
        // root path.
        return json::ObjectReader::readArray<MCPTool>(json::parse(kCatalogue), {}, &MCPTool::fromJson);
    }();
    return catalogue;
}

} // namespace quillpane
